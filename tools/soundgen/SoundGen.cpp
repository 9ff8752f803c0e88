// Writes every sound the game plays into the audio content folder:
//   soundgen <content/Audio folder> [--depfile FILE TARGET]
// Loose effects go to the folder itself, the audio of bank events to
// FMOD_Banks/samples/. Output is deterministic; a file whose bytes are already
// right is left untouched, and every write goes through a temporary file and a
// rename, so several builds may run the tool at once. With --depfile it also
// lists every file it makes as the prerequisites of TARGET, for the build.

#include "Synth.h"
#include "common/DepFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace SoundGen;

namespace
{
  // Holds a function rather than samples, so a sound is synthesised only when main reaches its
  // entry.
  struct Recipe
  {
    std::string file;  // relative to the audio folder
    std::function<Buffer()> make;
  };

  // Returns silence for the Add functions to mix into. The rate must be set before Resize, which
  // works out the frame count from it.
  Buffer Mono(double seconds, int rate = 44100)
  {
    Buffer buffer;
    buffer.rate = rate;
    buffer.channels = 1;
    buffer.Resize(seconds);
    return buffer;
  }

  // Finishes a sound that plays once. The fade comes first because it may lower the loudest
  // sample; normalising afterwards still brings the result to the full default peak.
  Buffer OneShot(Buffer buffer)
  {
    EdgeFade(buffer);
    Normalize(buffer);
    return buffer;
  }

  Buffer Sweep(double seconds, double from, double to, Wave wave, double decay = 3.0)
  {
    Buffer b = Mono(seconds);
    AddTone(b, 0.0, seconds, from, to, wave, 1.0f, decay);
    return OneShot(b);
  }

  // Each note rings 0.2 s into the next, and the buffer ends with the last one. Four notes at step
  // 0.08 give 0.52 s: the last starts at 0.24 and lasts 0.28. A noise of 0 leaves out the burst at
  // the start, and the seed then has no effect.
  Buffer Arpeggio(const std::vector<double> &notes, double step, Wave wave, float noise = 0.0f, uint32_t seed = 1)
  {
    Buffer b = Mono(step * notes.size() + 0.2);
    for (size_t i = 0; i < notes.size(); ++i)
      AddTone(b, step * i, step + 0.2, notes[i], notes[i], wave, 0.8f, 4.0);
    if (noise > 0.0f)
      AddNoise(b, 0.0, 0.15, 6000, 1500, noise, seed, 6.0);
    return OneShot(b);
  }

  // Noise whose cut-off falls to a tenth, over a sine dropping from 90 to 30 Hz in the first 60
  // percent. The 2 ms attack keeps the onset hard.
  Buffer Explosion(double seconds, double cutoff, uint32_t seed)
  {
    Buffer b = Mono(seconds);
    AddNoise(b, 0.0, seconds, cutoff, cutoff * 0.1, 1.0f, seed, 4.0, 0.002);
    AddTone(b, 0.0, seconds * 0.6, 90, 30, Wave::Sine, 0.9f, 4.0, 0.002);
    return OneShot(b);
  }

  // Each digit raises the pitch by 5 percent of 988 Hz, so digit 0 starts at 988 and digit 9 at
  // 1432.6. The second note, about a fourth higher, enters 10 ms before the first ends, leaving no
  // hole between them.
  Buffer Coin(int digit)
  {
    const double base = 988.0 * (1.0 + 0.05 * digit);
    Buffer b = Mono(0.35);
    AddTone(b, 0.0, 0.08, base, base, Wave::Square, 0.5f, 1.0);
    AddTone(b, 0.07, 0.28, base * 1.335, base * 1.335, Wave::Square, 0.5f, 3.0);
    return OneShot(b);
  }

  // Two noise layers, one bright and one dark. The second needs its own seed, or it would be the
  // same noise filtered differently. Attacks are shares of the length, so longer cheers also build
  // up more slowly; swell is the tremolo rate in Hz.
  Buffer Crowd(double seconds, double cutoff, double swell, uint32_t seed)
  {
    Buffer b = Mono(seconds);
    AddNoise(b, 0.0, seconds, cutoff, cutoff * 1.2, 1.0f, seed, 1.5, seconds * 0.3);
    AddNoise(b, 0.0, seconds, cutoff * 0.5, cutoff * 0.4, 0.8f, seed + 7, 1.5, seconds * 0.2);
    Tremolo(b, swell, 0.4f);
    return OneShot(b);
  }

  // The two saws are slightly out of tune, which makes them beat against each other: 5 Hz apart at
  // the start and 2 Hz apart at the end.
  Buffer Boo(double seconds, uint32_t seed)
  {
    Buffer b = Mono(seconds);
    AddTone(b, 0.0, seconds, 180, 120, Wave::Saw, 0.5f, 1.0, 0.1);
    AddTone(b, 0.0, seconds, 185, 118, Wave::Saw, 0.4f, 1.0, 0.1);
    AddNoise(b, 0.0, seconds, 800, 500, 0.6f, seed, 1.5, 0.1);
    return OneShot(b);
  }

  // A 30 ms noise click with almost no attack, then a short tone 5 ms later that gives each switch
  // its own pitch.
  Buffer Switch(double hz, uint32_t seed)
  {
    Buffer b = Mono(0.12);
    AddNoise(b, 0.0, 0.03, 8000, 3000, 1.0f, seed, 8.0, 0.0005);
    AddTone(b, 0.005, 0.1, hz, hz * 0.9, Wave::Square, 0.4f, 6.0);
    return OneShot(b);
  }

  // The attack takes 40 percent of the length, so the sound swells before it dies away: at 0.45 s
  // the envelope peaks at 0.18 s.
  Buffer Whoosh(double seconds, double from, double to, uint32_t seed)
  {
    Buffer b = Mono(seconds);
    AddNoise(b, 0.0, seconds, from, to, 1.0f, seed, 2.0, seconds * 0.4);
    return OneShot(b);
  }

  // Loops hold whole periods and no envelope, so they repeat without a seam.
  Buffer SawLoop()
  {
    // Half a second holds 55, 110 and 220 periods of the three tones. Zero decay and attack keep
    // the level constant, and OneShot is avoided because its edge fade would leave a dip at each
    // repeat. A change of length or pitch must keep the periods whole.
    Buffer b = Mono(0.5);
    AddTone(b, 0.0, 0.5, 110, 110, Wave::Saw, 0.6f, 0.0, 0.0);
    AddTone(b, 0.0, 0.5, 220, 220, Wave::Square, 0.25f, 0.0, 0.0);
    AddTone(b, 0.0, 0.5, 440, 440, Wave::Saw, 0.15f, 0.0, 0.0);
    Normalize(b, 0.6f);
    return b;
  }

  // Unlike the saw, this loop hides its seam in silence, as each tick fills only 60 percent of its
  // step. Odd ticks are a quarter higher, so an even count keeps the alternation going across the
  // repeat. Eight ticks in 0.4 s start 0.05 s apart, last 0.03 s and alternate between 1400 and
  // 1750 Hz. The count must not be 0.
  Buffer TickLoop(double seconds, int ticks, double hz)
  {
    Buffer b = Mono(seconds);
    const double step = seconds / ticks;
    for (int i = 0; i < ticks; ++i)
      AddTone(b, step * i, step * 0.6, hz * (i % 2 ? 1.25 : 1.0), hz * (i % 2 ? 1.25 : 1.0), Wave::Square, 0.5f, 5.0,
              0.001);
    Normalize(b, 0.6f);
    return b;
  }

  // Six bells of 0.1 s fill the 0.6 s exactly. The notes climb to 2093 Hz and come back down to
  // 1568, so the repeat leads on to 1319 again.
  Buffer JackpotLoop()
  {
    Buffer b = Mono(0.6);
    const double notes[] = {1319, 1568, 1760, 2093, 1760, 1568};
    for (int i = 0; i < 6; ++i)
      AddBell(b, 0.1 * i, 0.1, notes[i], 0.4f);
    Normalize(b, 0.6f);
    return b;
  }

  // The level music: a stereo loop long enough to be streamed.
  Buffer Music()
  {
    Buffer b;
    b.rate = 44100;
    b.channels = 2;
    b.Resize(8.0);
    // These are layers, not the final channels: left collects the bass and right the arpeggio, and
    // both are mixed into each side below.
    Buffer left = Mono(8.0);
    Buffer right = Mono(8.0);
    const double roots[] = {110.0, 87.31, 130.81, 98.0};  // A F C G, two seconds each
    for (int bar = 0; bar < 4; ++bar)
    {
      // Four bars of 2 s fill the 8 s buffer, so a change to either number must follow in the
      // other.
      const double t0 = bar * 2.0;
      for (int beat = 0; beat < 4; ++beat)
        AddTone(left, t0 + beat * 0.5, 0.5, roots[bar], roots[bar], Wave::Saw, 0.5f, 3.0, 0.01);
      // Multiples of the root, doubled again below: a root of 110 plays 440, 554.4, 660 and 880
      // Hz, a major chord with its octave. The eight steps run through it twice in each bar.
      const double chord[] = {2.0, 2.52, 3.0, 4.0};
      for (int step = 0; step < 8; ++step)
        AddTone(right, t0 + step * 0.25, 0.25, roots[bar] * chord[step % 4] * 2.0, roots[bar] * chord[step % 4] * 2.0,
                Wave::Triangle, 0.3f, 4.0, 0.005);
    }
    // Both layers share the rate and length of the stereo buffer, so one frame index fits all
    // three. Samples are interleaved, left at 2i and right at 2i + 1; the bass leans left and the
    // arpeggio right.
    for (size_t i = 0; i < left.Frames(); ++i)
    {
      b.samples[2 * i] = left.samples[i] * 0.8f + right.samples[i] * 0.4f;
      b.samples[2 * i + 1] = left.samples[i] * 0.6f + right.samples[i] * 0.7f;
    }
    // One gain for both channels keeps their balance. There is no edge fade, which would be heard
    // at the repeat.
    Normalize(b, 0.7f);
    return b;
  }

  // The lobby's bass line, played through a bank event.
  Buffer Bass()
  {
    // Half the usual sample rate, with eight notes of 0.5 s filling the 4 s.
    Buffer b = Mono(4.0, 22050);
    const double notes[] = {55.0, 55.0, 65.41, 73.42, 55.0, 55.0, 49.0, 51.91};
    for (int i = 0; i < 8; ++i)
    {
      AddTone(b, i * 0.5, 0.5, notes[i], notes[i], Wave::Saw, 0.7f, 2.0, 0.01);
      // A sine one octave up over each saw note.
      AddTone(b, i * 0.5, 0.5, notes[i] * 2.0, notes[i] * 2.0, Wave::Sine, 0.4f, 2.0, 0.01);
    }
    Normalize(b, 0.7f);
    return b;
  }

  // The table of all sounds. Names are paths below the audio folder and must be unique, or two
  // recipes would overwrite each other. Noise seeds are fixed numbers: changing one changes the
  // file's bytes, and so causes a rewrite.
  std::vector<Recipe> Recipes()
  {
    std::vector<Recipe> recipes = {
      {"robot_startup.wav",
       [] {
         Buffer b = Mono(0.8);
         AddTone(b, 0.0, 0.5, 150, 900, Wave::Saw, 0.7f, 1.0, 0.02);
         AddTone(b, 0.5, 0.12, 1200, 1200, Wave::Square, 0.4f, 2.0);
         AddTone(b, 0.64, 0.14, 1600, 1600, Wave::Square, 0.4f, 2.0);
         return OneShot(b);
       }},
      {"hit1.wav",
       [] {
         Buffer b = Mono(0.18);
         AddNoise(b, 0.0, 0.15, 5000, 800, 1.0f, 11, 6.0, 0.001);
         AddTone(b, 0.0, 0.18, 160, 60, Wave::Sine, 0.8f, 5.0, 0.001);
         return OneShot(b);
       }},
      {"Laser_Shot.wav", [] { return Sweep(0.2, 1800, 300, Wave::Square); }},
      {"laser1.wav", [] { return Sweep(0.1, 1300, 450, Wave::Square); }},
      {"Shotgun_Shot.wav", [] { return Explosion(0.4, 7000, 21); }},
      {"weapon_rocket.wav",
       [] {
         Buffer b = Mono(0.6);
         AddNoise(b, 0.0, 0.6, 3000, 600, 1.0f, 31, 2.0, 0.01);
         AddTone(b, 0.0, 0.6, 320, 90, Wave::Saw, 0.5f, 2.0);
         return OneShot(b);
       }},
      {"Pickup_Shield.wav", [] { return Arpeggio({440, 554.37, 659.25, 880}, 0.08, Wave::Sine); }},
      {"Pickup_Damage.wav", [] { return Arpeggio({330, 415.3, 493.88, 659.25}, 0.07, Wave::Square); }},
      {"Pickup_Explosive.wav", [] { return Arpeggio({220, 277.18, 329.63}, 0.09, Wave::Saw, 0.6f, 41); }},
      {"weapon_pickup.wav",
       [] {
         Buffer b = Mono(0.45);
         AddTone(b, 0.0, 0.25, 400, 1200, Wave::Triangle, 0.7f, 1.0);
         AddBell(b, 0.2, 0.25, 1568, 0.5f);
         return OneShot(b);
       }},
      {"explosion_00.wav", [] { return Explosion(0.9, 4000, 51); }},
      {"explosion_01.wav", [] { return Explosion(1.0, 3000, 52); }},
      {"explosion_02.wav", [] { return Explosion(1.1, 2500, 53); }},
      {"explosion_03.wav", [] { return Explosion(0.8, 5000, 54); }},
      {"death_explosion.wav", [] { return Explosion(1.6, 3500, 55); }},
      {"saw.wav", [] { return SawLoop(); }},
      {"jump1.wav", [] { return Sweep(0.15, 300, 700, Wave::Sine, 2.0); }},
      {"jump2.wav", [] { return Sweep(0.15, 350, 820, Wave::Sine, 2.0); }},
      {"dash.wav",
       [] {
         // Whoosh returns a sound already brought to its peak, so the gain of the added tone is
         // relative to that. The second OneShot is needed because the mix has a new peak.
         Buffer b = Whoosh(0.25, 1500, 6000, 61);
         AddTone(b, 0.0, 0.2, 200, 600, Wave::Triangle, 0.3f, 3.0);
         return OneShot(b);
       }},
      {"crowd_cheer00.wav", [] { return Crowd(1.6, 1800, 3.0, 71); }},
      {"crowd_cheer01.wav", [] { return Crowd(1.4, 2200, 4.0, 72); }},
      {"crowd_approve00.wav", [] { return Crowd(1.0, 1500, 2.0, 73); }},
      {"crowd_approve02.wav", [] { return Crowd(1.1, 1300, 2.5, 74); }},
      {"crowd_disapprove00.wav", [] { return Boo(1.0, 75); }},
      {"crowd_disapprove01.wav", [] { return Boo(1.2, 76); }},
      {"switch_on.wav", [] { return Switch(900, 81); }},
      {"switch_off.wav", [] { return Switch(500, 82); }},
      {"switch_0.wav", [] { return Switch(600, 83); }},
      {"switch_1.wav", [] { return Switch(700, 84); }},
      {"switch_2.wav", [] { return Switch(800, 85); }},
      {"switch_3.wav", [] { return Switch(1000, 86); }},
      {"switch_4.wav", [] { return Switch(1100, 87); }},
      {"power_shutdown.wav", [] { return Sweep(1.2, 600, 40, Wave::Saw, 1.5); }},
      {"three_quick_beeps.wav",
       [] {
         // Beeps start at 0, 0.14 and 0.28 s and last 0.08, which leaves 60 ms of silence between
         // them.
         Buffer b = Mono(0.45);
         for (int i = 0; i < 3; ++i)
           AddTone(b, 0.14 * i, 0.08, 1000, 1000, Wave::Square, 0.6f, 0.5);
         return OneShot(b);
       }},
      {"slot_digital_bell2.wav",
       [] {
         Buffer b = Mono(1.2);
         AddBell(b, 0.0, 1.2, 880, 1.0f);
         return OneShot(b);
       }},
      {"slot_digital_spin2.wav", [] { return TickLoop(0.4, 8, 1400); }},
      {"slot_digital_reelStop.wav",
       [] {
         // Adds a low thump to a finished switch sound, then levels the mix again.
         Buffer b = Switch(300, 91);
         AddTone(b, 0.0, 0.1, 120, 80, Wave::Sine, 0.6f, 4.0);
         return OneShot(b);
       }},
      {"slot_digital_win.wav", [] { return Arpeggio({523.25, 659.25, 783.99, 1046.5, 1318.5}, 0.12, Wave::Square); }},
      {"slot_digital_coin.wav",
       [] {
         Buffer b = Mono(0.3);
         AddBell(b, 0.0, 0.3, 1760, 0.8f);
         return OneShot(b);
       }},
      {"slot_coin_jackpot.wav", [] { return JackpotLoop(); }},
      {"swoosh_low.wav", [] { return Whoosh(0.45, 300, 1500, 101); }},
      {"swoosh_medium.wav", [] { return Whoosh(0.3, 800, 4000, 102); }},
      {"impact1.wav",
       [] {
         Buffer b = Mono(0.5);
         AddTone(b, 0.0, 0.5, 90, 40, Wave::Sine, 1.0f, 4.0, 0.001);
         AddNoise(b, 0.0, 0.2, 3000, 300, 0.7f, 111, 6.0, 0.001);
         return OneShot(b);
       }},
      {"select.wav", [] { return Sweep(0.1, 660, 990, Wave::Square, 1.0); }},
      {"digital_thud.wav", [] { return Sweep(0.22, 110, 70, Wave::Square, 3.0); }},
      {"digital_thud2.wav", [] { return Sweep(0.25, 85, 55, Wave::Square, 3.0); }},
      {"warning.wav",
       [] {
         // Four notes alternate between 880 and 660 Hz, 20 ms apart; the last ends at 0.86 s,
         // inside the buffer.
         Buffer b = Mono(0.9);
         for (int i = 0; i < 4; ++i)
           AddTone(b, 0.22 * i, 0.2, i % 2 ? 660 : 880, i % 2 ? 660 : 880, Wave::Square, 0.6f, 0.3);
         return OneShot(b);
       }},
      {"quelm.wav", [] { return Music(); }},
      {"FMOD_Banks/samples/QuelmBass.wav", [] { return Bass(); }},
    };
    // Makes "coin 0.wav" to "coin 9.wav". The digit is captured by value because the function runs
    // long after this loop has ended.
    for (int digit = 0; digit <= 9; ++digit)
      recipes.push_back({"coin " + std::to_string(digit) + ".wav", [digit] { return Coin(digit); }});
    return recipes;
  }

  // Compares sizes first, so a file of another length is not read at all. A missing file sets the
  // error and counts as different, which makes main write it.
  bool SameBytes(const std::filesystem::path &path, const std::string &bytes)
  {
    std::error_code error;
    if (std::filesystem::file_size(path, error) != bytes.size() || error)
      return false;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str() == bytes;
  }

  // The temporary file lies in the target's own folder, so the rename stays within one file system
  // and replaces the target in one step. The process id keeps parallel runs from sharing a
  // temporary file. A folder that could not be created shows up as a failed write.
  bool WriteAtomically(const std::filesystem::path &path, const std::string &bytes)
  {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(getpid());
    {
      // The inner block closes the stream before the rename, so the data has left its buffer by
      // then.
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!file)
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
      std::filesystem::remove(temporary, error);
      return false;
    }
    return true;
  }
}

int main(int argc, char **argv)
{
  // The count is tested first, so argv[2] is read only when it exists. The option is accepted only
  // after the folder and with both of its values.
  const bool withDepFile = argc == 5 && std::string(argv[2]) == "--depfile";
  if (argc != 2 && !withDepFile)
  {
    std::fprintf(stderr, "usage: soundgen <audio content folder> [--depfile FILE TARGET]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  int written = 0;
  std::vector<std::filesystem::path> made;
  for (const Recipe &recipe : Recipes())
  {
    const std::filesystem::path path = folder / recipe.file;
    // Recorded before the comparison, so files that are already right still appear in the
    // dependency list.
    made.push_back(path);
    // The sound is synthesised even when the file turns out to be right, because the check needs
    // its bytes.
    const std::string bytes = EncodeWav(recipe.make());
    if (SameBytes(path, bytes))
      continue;
    if (!WriteAtomically(path, bytes))
    {
      std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
      // Stops before the dependency file is written. Sounds finished so far stay in place, and the
      // next run finds them unchanged and skips them.
      return 1;
    }
    ++written;
  }
  // Comes last, so the list is written only once every file on it is in place.
  if (withDepFile && !ContentTool::WriteDepFile(argv[3], argv[4], made))
  {
    std::fprintf(stderr, "soundgen: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("soundgen: %d sound file(s) written to %s\n", written, folder.string().c_str());
  return 0;
}
