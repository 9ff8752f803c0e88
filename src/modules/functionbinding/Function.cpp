#include "modules/functionbinding/Function.h"

namespace Framework
{
  namespace
  {
    const char *const kSource = "modules/functionbinding/Function";
  }

  // The checks are reported out of line, so every instance of the templates
  // prints the same source and line and the headers stay small.
  void Function::ReportWrongOverload(std::uint32_t)
  {
    AssertPrint("m_sig.ArgCount() != arity", kSource, __LINE__, "Wrong Overload!");
  }

  void Function::ReportArgumentType(std::uint32_t)
  {
    AssertPrint("m_sig.GetArg(i) != GET_TYPE(Ai)", kSource, __LINE__, "Argument type error!");
  }

  namespace Detail
  {
    void ReportWrapperCount(std::uint32_t)
    {
      AssertPrint("argCount != arity", kSource, __LINE__, "Wrong overload!");
    }

    void ReportNullContext()
    {
      AssertPrint("context != nullptr", kSource, __LINE__, "Member function called without an object!");
    }
  }
}
