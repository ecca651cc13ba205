/* Preloaded into the program by a test. The first ftruncate that shortens a file whose name ends
 * with $QV_KILL_AFTER_CUT is done, and then the process is killed, as a crash just there would end
 * it. What the file holds then is all that another program can see. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static int EndsWith(const char* text, const char* end) {
  const size_t length = strlen(text);
  const size_t end_length = strlen(end);
  return length >= end_length && strcmp(text + length - end_length, end) == 0;
}

static int IsWatched(int descriptor, off_t length) {
  const char* watched = getenv("QV_KILL_AFTER_CUT");
  if (watched == NULL || *watched == '\0') return 0;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || status.st_size <= length) return 0;
  char link[64];
  char name[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t size = readlink(link, name, sizeof name - 1);
  if (size < 0) return 0;
  name[size] = '\0';
  return EndsWith(name, watched);
}

int ftruncate(int descriptor, off_t length) {
  int (*real)(int, off_t) = (int (*)(int, off_t))dlsym(RTLD_NEXT, "ftruncate");
  const int watched = IsWatched(descriptor, length);
  const int result = real(descriptor, length);
  if (watched) raise(SIGKILL);
  return result;
}

int ftruncate64(int descriptor, off64_t length) {
  int (*real)(int, off64_t) = (int (*)(int, off64_t))dlsym(RTLD_NEXT, "ftruncate64");
  const int watched = IsWatched(descriptor, length);
  const int result = real(descriptor, length);
  if (watched) raise(SIGKILL);
  return result;
}
