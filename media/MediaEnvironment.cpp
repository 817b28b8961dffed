#include "media/MediaEnvironment.h"

#include <malloc.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

namespace velmira {

namespace {

// A folder the code generator can make its file in and run code from.
bool runtimeFolderUsable() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/' || ::access(folder, W_OK | X_OK) != 0) {
        return false;
    }
    struct statvfs mount {};
    return ::statvfs(folder, &mount) == 0 && !(mount.f_flag & ST_NOEXEC);
}

}  // namespace

void prepareMediaEnvironment() {
    // A choice the user made in the environment stays.
    if (!runtimeFolderUsable()) {
        setenv("ORC_CODE", "backup", 0);
    }
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // The MIDI synthesiser reads its soundfont with a team of threads; a thread the team
    // cannot have, as when memory is short, ends the whole process. One thread reads it no
    // slower.
    setenv("OMP_NUM_THREADS", "1", 0);
    // Every pipeline's streaming threads are new threads, and each new thread may take a heap
    // of its own that is never given back: over a long session of films one after another the
    // program's memory doubled. Two heaps keep it where it was after the first films.
    mallopt(M_ARENA_MAX, 2);
}

}  // namespace velmira
