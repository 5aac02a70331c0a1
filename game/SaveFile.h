#pragma once
// The file side of writing a saved game that game/SaveFormat.cpp cannot do by a rename: the
// in-place write that survives a crash, the notes that find its copy again, and the removal of
// the temporary files that killed saves left behind. Internal to game/; SaveFormat.h has the
// public face.
//
// An in-place write keeps the target's identity (its hard links, a folder that takes no new
// file, a sticky folder that refuses the rename), so it cannot be one step. It goes:
//   1. a complete copy of the old content, synced, beside the target (or in the state folder
//      when the target's folder takes no new file);
//   2. a note, synced, that names the target (by device and inode too), the copy, and the size
//      and checksum of the new content;
//   3. the new content in place, synced;
//   4. the copy and the note removed.
// Killed anywhere in between, the note survives: the next load of any name of that file
// compares the file with the note and the copy and refuses a file that is neither the old nor
// the new content, naming the copy; the next start finds the note and tells where the copy is.
//
// Any thread; the state folder is read under a lock.

#include "game/SaveFormat.h"

#include <span>
#include <string>

#include <sys/stat.h>

namespace orv::savefile {

// Overwrites the plain file `target` (opened as `fd` for reading and writing) with `bytes`
// through a copy and a note as above. `fileName` names the target in messages.
void WriteInPlace(const std::string& fileName, const std::string& target, int fd,
                  std::span<const unsigned char> bytes);

// Throws EInOutError when an interrupted in-place write has left the file open as `fd`
// (`fileName`, with `st` its fstat) torn. A note whose save is found complete, or not begun,
// is removed with its copy.
// `folder` is the folder of the file that the name stands for (through its links).
void RefuseInterrupted(const std::string& fileName, const std::string& folder, int fd,
                       const struct stat& st);

// Removes a note of `target` (its device and inode): a save that replaced the file whole ends
// what an interrupted one left. The copy stays; it is the player's file now.
void ForgetInterrupted(const struct stat& st, const std::string& folder);

// Removes our own temporary files in `folder` that killed saves left: the name pattern of
// CreateTemporary only, plain files older than an hour that no running save holds locked.
void RemoveLeftoverTemporaries(const std::string& folder);

// Whether `name` is one of our temporary files (".orv" + 8 of [a-z0-9] + ".tmp").
bool IsTemporaryName(const std::string& name);

// The test hook's call at `step`, when one is set.
void ReachedStep(TSaveStep step, const std::string& path);

} // namespace orv::savefile
