/*
 * Keeps failed texture files in a map by name beside a list of the names by age. Each map entry
 * holds its name's place in the list, so the two must change together; Forget drops one name from
 * both.
 */
#include "systems/graphics/TextureFailures.h"

namespace Framework
{
  void TextureFailures::Remember(const std::string &name, const std::string &path,
                                 const DirectVantor::TextureFailure &failure)
  {
    // A repeated name becomes the newest, and a failure not of the file still erases its older
    // record.
    auto found = m_failed.find(name);
    if (found != m_failed.end())
      Forget(found);
    if (!failure.OfTheFile())
      return;
    if (m_failed.size() >= s_kept)
      Forget(m_failed.find(m_ages.front()));
    m_ages.push_back(name);
    m_failed.emplace(name, Failed{path, failure.m_identity, std::prev(m_ages.end())});
  }

  const std::string *TextureFailures::StillFailing(const std::string &name)
  {
    auto found = m_failed.find(name);
    if (found == m_failed.end())
      return nullptr;
    if (Platform::IdentityOf(found->second.m_path) == found->second.m_identity)
      return &found->second.m_path;
    Forget(found);
    return nullptr;
  }

  void TextureFailures::Clear()
  {
    m_failed.clear();
    m_ages.clear();
  }

  void TextureFailures::Forget(std::unordered_map<std::string, Failed>::iterator failed)
  {
    if (failed == m_failed.end())
      return;
    // The list goes first, as its iterator lives in the map entry.
    m_ages.erase(failed->second.m_age);
    m_failed.erase(failed);
  }
}
