#pragma once

#include <cstddef>
#include <cstdlib>  // defines __GLIBC__ on glibc

namespace Framework
{
  // glibc's malloc hands freed memory at the top of its heap back to the
  // system once more than a little lies free there, and maps each large
  // block afresh. A frame of many sprites makes and frees tens of megabytes
  // of buffers inside the GL driver, so every frame faulted the same pages in
  // again. With these settings freed memory stays with the program and the
  // next frame reuses it; the program keeps no more than its largest frame
  // took.
  constexpr std::size_t kHeapBlockLimit = 32u << 20;  // larger blocks are mapped apart (as high as glibc's own threshold rises)
  constexpr std::size_t kKeptFreeHeap = 256u << 20;   // freed heap kept before any goes back

  // False where the settings have nothing to set: off glibc, and in the
  // sanitized builds, whose allocator stands in for glibc's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVIK_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVIK_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && !defined(QUORVIK_OWN_ALLOCATOR)
  constexpr bool kHeapSettingsApply = true;
#else
  constexpr bool kHeapSettingsApply = false;
#endif
#undef QUORVIK_OWN_ALLOCATOR

  // Sets the allocator up as above; called first thing by the program and
  // the benchmarks. Answers whether the settings took (false where they do
  // not apply, see kHeapSettingsApply).
  bool KeepFreedMemory();

  // Logs (at start-up, once the log is safe to write) whether the settings
  // took, and whether before the engine was made, so a run shows what its
  // frames were timed with.
  void LogFreedMemorySettings();

  // Called by every engine as it is made: settings made after it leave what
  // the engine and its drivers took before under glibc's defaults.
  void NoteEngineMade();
}
