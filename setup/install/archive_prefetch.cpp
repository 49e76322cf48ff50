#include "setup/install/archive_prefetch.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "setup/framework/text_utils.h"
#include "setup/install/archive_file_source.h"
#include "setup/install/compress.h"
#include "setup/install/phase_log.h"
#include "setup/install/worker_stop.h"

namespace norix::setup {

ArchivePrefetch* WorkerPrefetch = nullptr;

namespace {

using norix::formats::ArchiveRecordHeader;
using norix::formats::kCopyPieceSize;
using norix::formats::RecordStatus;

// Decoded archives waiting for the worker, at most: one for the worker to
// come to next and one more, so that the thread is never idle for long while
// the disk holds little besides what the worker would hold itself.
constexpr int kMostReadyAhead = 2;
// Nothing is decoded ahead unless the workspace's disk keeps this much room
// besides a generous guess at the decoded size, so that a nearly full disk
// is left to the worker, which then fails or succeeds as it always has.
constexpr std::uint64_t kSpareRoom = 64ull << 20;
constexpr std::uint64_t kGuessedExpansion = 16;
const std::size_t kMaxOutputPathLength = MAX_PATH - 1;
const std::size_t kDirExtensionLength = sizeof norix::formats::kDirArchiveExtension - 1;

// A name that Windows takes as it stands, so that no other record of the
// archive can reach the same file under another spelling: no separator, no
// stream or drive colon, no short-name tilde, no dot or blank at its end, no
// control character. Beyond these, two names reach the same file only when
// their letters differ in case. Only the ASCII letters are folded here; a
// member that another spelling of its name overwrote is caught all the same,
// by its bytes, when the worker comes to it.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '\\' || c == '/' || c == ':' || c == '~') return false;
    }
    return true;
}

class Hold {
public:
    explicit Hold(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
    ~Hold() { ::ReleaseSRWLockExclusive(&lock_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SRWLOCK& lock_;
};

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

void EmptyFile(HANDLE file) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
}

// Whether the file at `path` holds exactly `size` bytes with the given fingerprint.
bool HoldsBytes(const std::string& path, std::uint64_t size, std::uint64_t hash) {
    framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER actual{};
    if (!file || !::GetFileSizeEx(file.Get(), &actual) || static_cast<std::uint64_t>(actual.QuadPart) != size) {
        return false;
    }
    ContentHash content;
    return ArchiveFileSource(file.Get(), size, kCopyPieceSize).CopyTo(nullptr, size, &content) &&
           content.Value() == hash;
}

}  // namespace

struct ArchivePrefetch::Job {
    enum class State { Waiting, Decoding, Ready, Failed, Taken };

    std::string path;    // the archive as the worker names it
    std::string folder;  // the folder it unpacks into, ending in a backslash
    std::string source;  // what is decoded: the product archive, or a copy of a member's bytes
    bool privateSource = false;
    // A directory archive: the member on disk must hold the bytes copied.
    bool checkMember = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    std::string decoded;
    State state = State::Waiting;
    bool scanning = false;  // the thread reads the decoded file for the directory archives in it
};

ArchivePrefetch::ArchivePrefetch(const CCompress& compressor, std::string productArchive, std::string installDir,
                                 std::string workspace)
    : compressor_(compressor), workspace_(std::move(workspace)) {
    auto product = std::make_unique<Job>();
    product->path = productArchive;
    // Decoded where the worker would decode it itself: the worker waits for
    // it at once, so nothing is gained by putting it elsewhere.
    product->decoded = installDir + norix::formats::kExtractorTemporaryName;
    product->folder = std::move(installDir);
    product->source = std::move(productArchive);
    toDo_.push_back(product.get());
    jobs_.push_back(std::move(product));
    thread_.Reset(::CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr));
    if (!thread_) finished_ = true;  // the worker decodes everything itself
}

DWORD WINAPI ArchivePrefetch::ThreadProc(LPVOID self) {
    static_cast<ArchivePrefetch*>(self)->Run();
    return 0;
}

template <typename Ready>
void ArchivePrefetch::WaitUntil(Ready ready) {
    while (!ready()) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
}


ArchivePrefetch::~ArchivePrefetch() {
    {
        const Hold hold(lock_);
        cancelled_ = true;
        if (cutHandle_) EmptyFile(cutHandle_.Get());
    }
    ::WakeAllConditionVariable(&changed_);
    if (thread_) ::WaitForSingleObject(thread_.Get(), INFINITE);
    for (const std::unique_ptr<Job>& job : jobs_) {
        if (job->privateSource) ::DeleteFileA(job->source.c_str());
        if (job->state != Job::State::Taken && !job->decoded.empty()) ::DeleteFileA(job->decoded.c_str());
    }
}

std::string ArchivePrefetch::Take(const std::string& archivePath) {
    Job* job = nullptr;
    bool ready = false;
    {
        const Hold hold(lock_);
        for (const std::unique_ptr<Job>& candidate : jobs_) {
            if (candidate->path == archivePath) job = candidate.get();
        }
        if (job == nullptr || job->state == Job::State::Taken) return std::string();
        if (job->state == Job::State::Waiting) {
            // Not the order foreseen: this one goes next, whatever waits.
            for (std::size_t i = 0; i + 1 < toDo_.size(); ++i) {
                if (toDo_[i] == job) std::swap(toDo_[i], toDo_[i + 1]);
            }
        }
        wanted_ = job;
        ::WakeAllConditionVariable(&changed_);
        {
            const PhaseClock clock(InstallPhase::Wait);
            WaitUntil([&] { return job->state == Job::State::Ready || job->state == Job::State::Failed || finished_; });
        }
        wanted_ = nullptr;
        ready = job->state == Job::State::Ready;
        if (ready) --readyAhead_;
        job->state = Job::State::Taken;
    }
    ::WakeAllConditionVariable(&changed_);
    if (!ready) return std::string();
    if (job->checkMember && !HoldsBytes(job->path, job->size, job->hash)) {
        ::DeleteFileA(job->decoded.c_str());
        return std::string();
    }
    return job->decoded;
}

void ArchivePrefetch::Release(const std::string& decodedPath) {
    const Hold hold(lock_);
    // The thread may add jobs while this waits, so the job is found first.
    Job* job = nullptr;
    for (const std::unique_ptr<Job>& candidate : jobs_) {
        if (candidate->decoded == decodedPath) job = candidate.get();
    }
    if (job != nullptr) WaitUntil([job] { return !job->scanning; });
}

void ArchivePrefetch::Run() {
    try {
        for (;;) {
            Job* job = nullptr;
            {
                const Hold hold(lock_);
                WaitUntil([&] {
                    return cancelled_ || toDo_.empty() || readyAhead_ < kMostReadyAhead || toDo_.back() == wanted_;
                });
                if (cancelled_ || toDo_.empty() || WorkerStopRequested()) break;
                job = toDo_.back();
                toDo_.pop_back();
                job->state = Job::State::Decoding;
            }
            const bool decoded = Decode(*job);
            {
                const Hold hold(lock_);
                job->state = decoded ? Job::State::Ready : Job::State::Failed;
                if (decoded) ++readyAhead_;
                job->scanning = decoded;
            }
            ::WakeAllConditionVariable(&changed_);
            if (!decoded) continue;

            // The worker may take the decoded file meanwhile; it waits for
            // the end of this before it deletes the file (Release).
            std::vector<std::unique_ptr<Job>> children = Children(*job);
            {
                const Hold hold(lock_);
                job->scanning = false;
                for (auto child = children.rbegin(); child != children.rend(); ++child) {
                    jobs_.push_back(std::move(*child));
                    toDo_.push_back(jobs_.back().get());
                }
            }
            ::WakeAllConditionVariable(&changed_);
        }
    } catch (...) {
        // Out of memory or the like: what was not decoded ahead, the worker decodes itself.
    }
    {
        const Hold hold(lock_);
        finished_ = true;
        for (const std::unique_ptr<Job>& job : jobs_) job->scanning = false;
    }
    ::WakeAllConditionVariable(&changed_);
}

bool ArchivePrefetch::Decode(Job& job) {
    if (job.decoded.empty()) {
        if (!HasRoom(job.size)) return false;
        job.decoded = NewWorkspaceFile(".ntmp");
    }
    if (job.privateSource) {
        const Hold hold(lock_);
        if (cancelled_) return false;
        cutHandle_.Reset(::CreateFileA(job.source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!cutHandle_) return false;
    }
    const bool decoded = compressor_.Decode(job.source, job.decoded, WorkerStop::Honoured, InstallPhase::DecodeAhead);
    if (job.privateSource) {
        {
            const Hold hold(lock_);
            cutHandle_.Reset();
        }
        ::DeleteFileA(job.source.c_str());
    }
    if (!decoded) ::DeleteFileA(job.decoded.c_str());
    return decoded;
}

std::vector<std::unique_ptr<ArchivePrefetch::Job>> ArchivePrefetch::Children(const Job& job) {
    std::vector<std::unique_ptr<Job>> children;
    auto abandon = [&children] {
        for (const std::unique_ptr<Job>& child : children) ::DeleteFileA(child->source.c_str());
        return std::vector<std::unique_ptr<Job>>();
    };
    if (job.folder.size() >= kMaxOutputPathLength) return children;
    framework::FileHandle file(::CreateFileA(job.decoded.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size)) return children;
    ArchiveFileSource source(file.Get(), static_cast<std::uint64_t>(size.QuadPart), kCopyPieceSize);

    for (;;) {
        {
            const Hold hold(lock_);
            if (cancelled_ || WorkerStopRequested()) return abandon();
        }
        ArchiveRecordHeader header;
        const RecordStatus status =
            norix::formats::ReadArchiveRecordHeader(source, kMaxOutputPathLength - job.folder.size(), header);
        if (status == RecordStatus::End) break;
        // A damaged archive fails the worker anyway; what it would expand is not foreseen.
        if (status != RecordStatus::Ok) return abandon();
        if (!IsPlainName(header.name)) return abandon();
        const bool expanded = header.dataLength > 0 && norix::formats::IsDirArchiveName(header.name) &&
                              norix::formats::IsSafeDirArchiveName(header.name);
        // Two members that land in one file: which bytes the file ends up
        // with is the file system's business, not foreseen here. (A plain
        // name lands in the file of a ".dir" member only if it is one.)
        if (norix::formats::IsDirArchiveName(header.name)) {
            const std::string key = framework::UpperCase(header.name);
            for (const std::unique_ptr<Job>& child : children) {
                if (framework::UpperCase(NameOf(child->path)) == key) return abandon();
            }
        }
        if (!expanded) {
            if (!source.Skip(header.dataLength)) return abandon();
            continue;
        }
        if (!HasRoom(header.dataLength)) return abandon();
        auto child = std::make_unique<Job>();
        child->path = job.folder + header.name;
        child->folder = child->path.substr(0, child->path.size() - kDirExtensionLength) + "\\";
        child->source = NewWorkspaceFile(".nzip");
        child->privateSource = true;
        child->checkMember = true;
        child->size = header.dataLength;
        children.push_back(std::move(child));
        framework::FileHandle copy(::CreateFileA(children.back()->source.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ContentHash hash;
        if (!copy || !source.CopyTo(copy.Get(), header.dataLength, &hash)) return abandon();
        children.back()->hash = hash.Value();
    }
    // The order of the folder listing: names compared with their letters
    // folded (the ASCII ones, enough to foresee the order of the names that
    // the packer writes). An insertion sort: a folder holds few sub-folders.
    for (std::size_t i = 1; i < children.size(); ++i) {
        const std::string key = framework::UpperCase(NameOf(children[i]->path));
        std::size_t j = i;
        while (j > 0 && key < framework::UpperCase(NameOf(children[j - 1]->path))) {
            std::swap(children[j], children[j - 1]);
            --j;
        }
    }
    return children;
}

bool ArchivePrefetch::HasRoom(std::uint64_t sourceSize) const {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExA(workspace_.c_str(), &available, nullptr, nullptr)) return false;
    return available.QuadPart >= kSpareRoom + kGuessedExpansion * sourceSize;
}

std::string ArchivePrefetch::NewWorkspaceFile(const char* extension) {
    std::string number;
    for (unsigned n = ++fileNumber_; n > 0; n /= 10) number.insert(number.begin(), static_cast<char>('0' + n % 10));
    return workspace_ + "ahead" + number + extension;
}

}  // namespace norix::setup
