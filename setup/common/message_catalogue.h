// The setup's wording, read from the language file of the system locale in
// the workspace. The files are GBK; the texts come out as UTF-16. Every lookup reads the file anew, so texts must be fetched
// while the workspace exists; afterwards a lookup gives "error".
#pragma once

#include <string>

namespace norix::setup {

// Table numbers of GetMessageText: the sections "Messages" and "Windows".
constexpr int Messages = 1;
constexpr int Windows = 2;

// The texts of the Messages table that the setup shows, by their keys in the
// language files. The files' other keys (13, 16, 17, 22 to 24) are shown by no
// part of the setup.
enum class MessageId : int {
    BrandMissing = 1,           // "Lack of access to brand name!"
    ErrorCaption = 2,           // "Error"
    ProductRunning = 3,         // the product is running ("NORIX" is the brand)
    UpdaterRunning = 4,         // the product's updater is running ("NORIX" is the brand)
    StopQuestion = 5,           // whether to stop an installation under way
    QuestionCaption = 6,        // caption of the stop and create-folder questions
    DeletingFiles = 7,          // "Deleting files..."
    Decompressing = 8,          // "Decompressing files..."
    DecompressFailed = 9,       // "Decompress failed!"
    CopyingFiles = 10,          // "Copying files..."
    CopyFailed = 11,            // the copy failure, "001" standing for the error code
    FollowUpCaption = 12,       // caption of the completion dialog
    RunProductNow = 14,         // the completion dialog's check box ("NORIX" is the brand)
    FollowUpOk = 15,            // the completion dialog's button
    PathOk = 18,                // the path dialog's OK button
    PathCancel = 19,            // the path dialog's Cancel button
    Installed = 20,             // the completion dialog's text ("NORIX" is the brand)
    SetupCaption = 21,          // caption of the path dialog and the progress window ("NORIX" is the brand)
    ChooseFolder = 25,          // the path dialog's label and the folder browser's title
    CreateFolderQuestion = 26,  // whether to create the folder "DirName"
    CreateFolderFailed = 27,    // "Create directory failed!"
};

// Message `number` of `table`, with every "\r\n" escape (either letter case)
// turned into CR LF; "error" when the file, section or key is missing or the
// table is neither 1 nor 2. Safe on the worker thread once the main thread has
// made the first lookup. The setup asks by MessageId; a number reads any key,
// as a look at a language file key by key does.
std::wstring GetMessageText(int table, int number);
inline std::wstring GetMessageText(int table, MessageId id) { return GetMessageText(table, static_cast<int>(id)); }

// The language files are looked up in `folder` (ending in a backslash) from
// the next lookup on; set on the main thread when the workspace is claimed.
void UseMessageFolder(const std::wstring& folder);

// "0x" and the locale identifier in at least four lower-case hex digits: the
// language file's name. Written by ResolveLanguageTag at the first message
// lookup on the main thread (cleared by ForgetMessageCatalogue); empty before,
// only read afterwards, the worker's lookups included.
extern std::wstring LanguageTag;

// Sets LanguageTag from the system default locale (3076 reads as 1028, 4100 as 2052).
void ResolveLanguageTag();

// Back to the state before the first lookup, so that a test can choose a
// language anew; the setup itself never calls it.
void ForgetMessageCatalogue();

}  // namespace norix::setup
