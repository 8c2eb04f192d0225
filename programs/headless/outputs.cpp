// Output paths of the headless renderer: created and checked before the show runs.
#include "programs/headless/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Returns false so that a failing check can set its message and leave in one statement.
bool Fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
}

bool CreateDirectories(const fs::path& dir, std::string* error) {
    // A bare file name such as "out.wav" has an empty parent: the current directory, with nothing
    // to create.
    if (dir.empty()) return true;
    std::error_code code;
    // The return value is false also when the directory already exists, so only the error code
    // tells a failure.
    fs::create_directories(dir, code);
    if (code) return Fail(error, "cannot create the directory " + dir.string() + ": " + code.message());
    if (!fs::is_directory(dir, code)) return Fail(error, dir.string() + ": not a directory");
    return true;
}

// mkstemp's file is owner-only; a finished output gets the mode a plain create gives.
void GiveCreateMode(int fd) {
    // The mask can be read only by setting it, so it is 0 for the whole process until the next
    // line restores it; no other thread should create files meanwhile. A mask of 022 gives mode
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// What a path writes into, comparable between outputs: an existing file by its
// device and inode (links followed), a file still to be made by its absolute path
// with every existing directory on the way resolved. Empty for a character device.
std::string FileIdentity(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) {
        // Two outputs may both go to a device such as /dev/null, so it gets no identity to clash
        // with.
        if (S_ISCHR(st.st_mode)) return {};
        return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }
    std::error_code code;
    const fs::path absolute = fs::absolute(path, code);
    if (code) return "path " + path;
    // Makes "sub/../out.wav" and "out.wav" equal when sub exists, though neither file does yet.
    const fs::path resolved = fs::weakly_canonical(absolute, code);
    return "path " + (code ? absolute.lexically_normal() : resolved).string();
}

}  // namespace

bool OutputsApart(const OutputPaths& paths, bool (*pictureNamed)(const std::string& name, const void* context),
                  const void* context, std::string* error) {
    struct Output {
        const char* option;
        const std::string& path;
    };
    const Output files[] = {{"--wav", paths.wavPath}, {"--hashes", paths.hashPath}};
    // Empty both without --wav and for a character device; either way the comparison is skipped.
    const std::string wav = paths.wavPath.empty() ? std::string() : FileIdentity(paths.wavPath);
    if (!wav.empty() && !paths.hashPath.empty() && wav == FileIdentity(paths.hashPath))
        return Fail(error, "--wav " + paths.wavPath + " and --hashes " + paths.hashPath + " are the same file");
    if (paths.pngDir.empty()) return true;
    const std::string pictures = FileIdentity(paths.pngDir);
    for (const Output& file : files) {
        if (file.path.empty()) continue;
        const fs::path given(file.path);
        // "out.wav" has no parent path, and "." gives the current directory an identity to compare
        // with the picture directory's.
        const fs::path dir = given.parent_path().empty() ? fs::path(".") : given.parent_path();
        if (FileIdentity(dir.string()) == pictures && pictureNamed(given.filename().string(), context))
            return Fail(error, std::string(file.option) + " " + file.path + " is one of the pictures of --png-dir " +
                                   paths.pngDir);
    }
    return true;
}

bool PrepareOutputDirectory(const std::string& dir, std::string* error) {
    if (!CreateDirectories(dir, error)) return false;
    // Creating a real file proves the directory writable before the show runs. mkstemp puts the
    // final name into `scratch`, which is what unlink then removes.
    std::string scratch = (fs::path(dir) / ".quillmoor-headless-XXXXXX").string();
    const int fd = mkstemp(scratch.data());
    if (fd < 0) return Fail(error, "cannot write into " + dir + ": " + std::strerror(errno));
    close(fd);
    unlink(scratch.c_str());
    return true;
}

bool OpenPendingFile(const std::string& path, PendingFile* file, std::string* error) {
    const fs::path given(path);
    // Refuses a path such as "out/" before any directory is created for it.
    if (!given.has_filename()) return Fail(error, path + ": not a file name");
    if (!CreateDirectories(given.parent_path(), error)) return false;
    std::error_code code;
    const fs::file_status status = fs::status(given, code);  // through links
    if (fs::is_directory(status)) return Fail(error, path + ": is a directory");
    file->path = path;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or pipe is written in place, since a rename would replace it with a plain file.
        // Opening a named pipe waits for a reader.
        const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
        file->fd = fd;
        return true;
    }
    fs::path target = given;
    if (fs::is_symlink(fs::symlink_status(given, code))) {
        // With a link to an existing file, the rename then replaces that file and leaves the link
        // in place.
        target = fs::weakly_canonical(given, code);
        if (code) return Fail(error, "cannot write " + path + ": " + code.message());
    }
    // The temporary file sits beside its target because rename works only within one file system:
    // "out.wav" is first ".out.wav." plus six random characters.
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (dir / hidden).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    GiveCreateMode(fd);
    file->target = target.string();
    file->temporaryPath = temporary;
    file->fd = fd;
    return true;
}

bool CommitPendingFile(PendingFile* file, const std::vector<char>& bytes, std::string* error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(file->fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full device. The cause is
            // saved before DiscardPendingFile, whose own calls may change errno.
            const int cause = n < 0 ? errno : ENOSPC;
            DiscardPendingFile(file);
            return Fail(error, "cannot write " + file->path + ": " + std::strerror(cause));
        }
        done += static_cast<size_t>(n);
    }
    // Some write errors surface only at close, so it is checked before the file gets its name.
    if (close(file->fd) != 0) {
        const int cause = errno;
        // The number must not be closed again by DiscardPendingFile.
        file->fd = -1;
        DiscardPendingFile(file);
        return Fail(error, "cannot write " + file->path + ": " + std::strerror(cause));
    }
    file->fd = -1;
    // Written in place, so there is nothing to rename.
    if (file->temporaryPath.empty()) return true;
    if (std::rename(file->temporaryPath.c_str(), file->target.c_str()) != 0) {
        const int cause = errno;
        DiscardPendingFile(file);
        return Fail(error, "cannot write " + file->path + ": " + std::strerror(cause));
    }
    // The temporary name is gone; clearing it keeps a later discard from unlinking anything.
    file->temporaryPath.clear();
    return true;
}

// Resets what it releases, so a second call does nothing. The target itself is never touched.
void DiscardPendingFile(PendingFile* file) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    if (!file->temporaryPath.empty()) unlink(file->temporaryPath.c_str());
    file->temporaryPath.clear();
}
