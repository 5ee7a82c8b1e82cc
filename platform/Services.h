// SPDX-License-Identifier: MIT
#pragma once
// The system services the programs use, behind one interface, so that code
// above this layer carries no POSIX calls and tests can record or fail them.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Any byte values, zero bytes included.
using Bytes = std::string;

// How the layer reports a failure (the one convention of platform/):
// - a call that can fail returns its result and throws Error when it fails;
//   when the system refused it, the Error carries the SysError (the errno,
//   what was attempted, on which path), and what() is SysError::message();
// - a query (fileExists, isReadOnly, ownershipOf, folderEntries ...) answers
//   and never fails: what cannot be looked at counts as "no" or "none";
// - errno is no part of the interface: callers read SysError::code.
// A caller that can live with a failure asks succeeded() (below).

// A system call's refusal. message() is the text shown to the user:
//   Cannot <operation> "<path>". <reason>.
// with the reason strerror(code) gives, its full stop dropped. Code 0 is a
// refusal of this layer without an errno: the path names something other
// than a regular file.
struct SysError {
    int code = 0;
    std::string operation; // one of op:: below
    std::string path;      // as the user reads it: absolute for files read and written
    std::string message() const;
    bool operator==(const SysError&) const = default;
};

// The operations the layer names.
namespace op {
inline constexpr char kOpenFile[] = "open file";
// Writing a file, and making a folder: the texts users know name both a file.
inline constexpr char kCreateFile[] = "create file";
inline constexpr char kDeleteFile[] = "delete file";
inline constexpr char kRemoveFolder[] = "remove folder";
inline constexpr char kChangeFolder[] = "change to folder";
inline constexpr char kChangeMode[] = "change the permissions of";
inline constexpr char kStartProgram[] = "start program";
inline constexpr char kOpenInBrowser[] = "open in a browser";
// Random bytes for a secret (randomBytes, platform/Random.h); no path.
inline constexpr char kMakeRandom[] = "make random bytes";
} // namespace op

// The one error type of the project: what() is the text shown to the user.
// A refusal of the system carries its SysError; one of the program's own
// (a file too large, no home folder) carries only its text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit Error(SysError refusal);

    // The system's refusal behind the error, or nullptr.
    const SysError* system() const { return system_.operation.empty() ? nullptr : &system_; }

private:
    SysError system_;
};

// True when `call` (a service call whose failure the caller can live with)
// succeeded; false when it threw Error.
template <typename Call> bool succeeded(Call&& call)
{
    try {
        call();
        return true;
    } catch (const Error&) {
        return false;
    }
}

// No limit on the size of a file read.
inline constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

// Who besides this process's user can change a file or folder.
enum class Ownership {
    Missing, // nothing at the path
    Private, // owned by this user; neither group nor others may write it
    Foreign, // owned by another user
    Shared,  // ours, but group or others may write it
    Link,    // a symbolic link (not followed)
};

// A whole file mapped into memory read-only and private, released with the
// object. The bytes stay those of the file as it was when mapped as long as
// the file is replaced by renaming, as every write of this layer does; a file
// cut short in place by someone else would make reading past its new end fail.
class MappedFile {
public:
    MappedFile() = default;
    // Takes over a mapping made by the services (nullptr for an empty file).
    MappedFile(const void* address, std::size_t size) : address_(address), size_(size) {}
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(address_), size_}; }
    // Lets go of the memory of the whole pages within `part` (a part of
    // bytes()) that have been read: they are read from the file again when
    // next looked at, so the bytes stay as they are.
    void forget(std::string_view part) const;

private:
    const void* address_ = nullptr;
    std::size_t size_ = 0;
};

enum class WriteMode {
    Document,   // a user's file: keeps the mode of a file it replaces
    Secret,     // a user's file that holds a password: as Document, but mode 0600 always
    Executable, // a program image: gets the running executable's permission bits
    // A program image that only carries an update along the swap chain (the
    // swap copy): written as Executable, but not flushed to disk. The program
    // it replaces is written as Executable, flushed, before it takes the
    // program's place, so a crash can damage no more than the swap copy,
    // which the next start removes.
    SwapCopy,
};

class Services {
public:
    virtual ~Services() = default;

    // Full path of the running executable file.
    virtual std::string executablePath() = 0;
    // Milliseconds of a monotonic clock, cut to 32 bits (wraps after ~49 days).
    virtual uint32_t tickCount() = 0;

    virtual void setCurrentDirectory(const std::string& dir) = 0;
    virtual std::string currentDirectory() = 0;

    virtual bool fileExists(const std::string& path) = 0;
    // All write permission bits of the file are clear (the stand-in for a
    // read-only attribute). A file that is merely not ours is not read-only.
    virtual bool isReadOnly(const std::string& path) = 0;
    // Sets the owner-write bit, every other bit unchanged.
    virtual void clearReadOnly(const std::string& path) = 0;
    // True when this process may write the file, or create files in the
    // folder, the path names.
    virtual bool mayWrite(const std::string& path) = 0;
    // A missing file counts as deleted.
    virtual void deleteFile(const std::string& path) = 0;
    // A new folder only this user may enter (mode 0700); one that is there
    // already is a failure (EEXIST), left as it is.
    virtual void createDirectory(const std::string& path) = 0;
    // Per-user writable root that stands in for the system drive:
    // $XDG_DATA_HOME, else .local/share in
    // $HOME or, without it, in the home of the password database; never a
    // shared folder. Throws Error when the user has no home at all.
    virtual std::string userDataRoot() = 0;
    // What the path is and who may change it; with followLinks a link is
    // judged by what it names.
    virtual Ownership ownershipOf(const std::string& path, bool followLinks) = 0;
    // True when both paths name one existing file (links followed).
    virtual bool sameFile(const std::string& a, const std::string& b) = 0;
    // True when the path itself (links not followed) is a regular file.
    virtual bool isRegularFile(const std::string& path) = 0;
    // The names in a folder, "." and ".." left out; none when it cannot be read.
    virtual std::vector<std::string> folderEntries(const std::string& folder) = 0;

    // The advisory lock of a folder (flock on the folder itself), which one
    // chain of processes at a time holds. Never waits: false when another
    // process holds it. With forChain the lock passes to every program
    // started afterwards (SITEKIT_CHAIN_LOCK_FD names it to them) and stays
    // taken until the last of them releases it or ends; without it, only this
    // process holds it. An answer, not a failure: false too when the folder
    // cannot be opened, as no chain can hold it then.
    virtual bool lockFolder(const std::string& folder, bool forChain) = 0;
    // True when this process holds a lock of its own or one its chain passed on.
    virtual bool holdsFolderLock() = 0;
    // Lets go of the lock, for this process and the programs it starts later.
    virtual void releaseFolderLock() = 0;

    // Whole content of a regular file, opened without waiting (a pipe or
    // device is refused, never read); throws Error with SysError "open file",
    // or naming the file and the limit when it holds more than maxSize bytes.
    virtual Bytes readFile(const std::string& path, std::size_t maxSize = kAnySize) = 0;
    // The file mapped instead of read: only the pages looked at are loaded.
    // Throws Error with SysError "open file".
    virtual MappedFile mapFile(const std::string& path) = 0;
    // Replaces the file with exactly these bytes, atomically for regular files:
    // a temporary file in the same folder, flushed, then renamed over the
    // target. A failure leaves the target as it was and throws Error with
    // SysError "create file".
    //
    // A program image (WriteMode::Executable, SwapCopy) always replaces the directory
    // entry itself: a symbolic link there is replaced, never followed, and
    // anything else that is not a regular file is refused. A document follows
    // a link to the file it names, so a user's linked document is updated
    // where it lives; a device is written directly and a pipe without a
    // reader is refused rather than waited for.
    virtual void writeFile(const std::string& path, const Bytes& data, WriteMode mode = WriteMode::Document) = 0;

    // Starts a program with a parameter string split the Windows way
    // (blanks separate, double quotes group and are removed); never through
    // a shell. A relative file name resolves in the current directory.
    virtual void startProgram(const std::string& file, const std::string& parameters) = 0;
    // Hands the address, as one argument, to the user's browser ($BROWSER,
    // else xdg-open). Only a local file or an http/https address is opened:
    // any other is refused with SysError "open in a browser", code EINVAL.
    virtual void openInBrowser(const std::string& address) = 0;

    // The stand-in for posting a quit message: main returns before its event
    // loop handles any timer or user event.
    virtual void requestQuit() = 0;
    virtual bool quitRequested() = 0;

    // A helper program that works beside this one (a local web server) and
    // must not outlive it. argv[0] is looked up in PATH when it holds no '/';
    // nothing goes through a shell. The companion leads a new process group,
    // reads /dev/null, writes its output and errors to `outputFile` (created
    // or emptied, 0600), inherits no other open file, and gets SIGTERM when
    // the thread that started it ends: start it from the main thread, so that
    // it ends with this process, by a crash or a kill too. Returns its process
    // id; throws Error with SysError "start program" (argv[0]) when it could
    // not be started, or "create file" when outputFile could not be made.
    virtual int startCompanion(const std::vector<std::string>& argv, const std::string& outputFile) = 0;
    // True while the companion runs; one that has ended is reaped.
    virtual bool companionRunning(int pid) = 0;
    // Sends SIGTERM to the companion's process group, SIGKILL to whatever is
    // left of it after `graceMs`, and reaps the companion.
    virtual void stopCompanion(int pid, int graceMs) = 0;
    // Full path of the program `name` in PATH, or empty when there is none.
    virtual std::string findInPath(const std::string& name) = 0;

    // A new empty folder that only this user may enter (0700), below $TMPDIR
    // (when it is an absolute path of letters, digits and "/._+-") or /tmp,
    // its name starting with `prefix`. Throws Error with SysError "create
    // file" (the folder's name pattern, ending in XXXXXX).
    virtual std::string createPrivateFolder(const std::string& prefix) = 0;
    // Removes the folder and everything in it; links are removed, never
    // followed. A missing folder counts as removed. Removes all it can, then
    // throws Error for the first thing it could not remove.
    virtual void removeFolder(const std::string& path) = 0;
};

// The process-wide services.
Services& services();
// Installs other services (a test fake); nullptr restores the real ones.
// Returns the previous ones.
Services* installServices(Services* replacement);

// The real implementation, for fakes that only change a few calls.
Services& posixServices();

// Absolute form of a path, against the current directory; not resolved further.
std::string absolutePath(const std::string& path);
// "16 MiB", "300 KiB", "12 bytes": a size as a user reads it.
std::string sizeText(std::size_t bytes);
// A TCP port on 127.0.0.1 that nothing listens on now, picked by the system;
// 0 when none can be had.
int freeLocalPort();

} // namespace platform
