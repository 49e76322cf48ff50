#include "formats/install_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "formats/content_hash.h"
#include "formats/install_record_fields.h"

namespace norix::formats {

const WideChar kInstallRecordName[] = NORIX_WIDE_TEXT("norix-install.record");

namespace {

using namespace record_fields;

constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};
constexpr char kFirstLineWord[] = "NORIX install record";
constexpr WideChar kTab = '\t';
constexpr WideChar kLineEnd = '\n';

namespace word {
constexpr char kBrand[] = "brand";
constexpr char kVersion[] = "version";
constexpr char kOwnFolder[] = "own-folder";
constexpr char kFolder[] = "folder";
constexpr char kFile[] = "file";
constexpr char kKey[] = "key";
constexpr char kValue[] = "value";
constexpr char kLink[] = "link";
constexpr char kGroup[] = "group";
constexpr char kUpdater[] = "updater";
constexpr char kEnd[] = "end";
}  // namespace word

bool FitsField(TextView text) { return text.size() <= kMaxRecordFieldLength; }

// ---- writing ----

class LineWriter {
public:
    explicit LineWriter(std::vector<unsigned char>& bytes) : bytes_(bytes) {
        bytes_.assign(std::begin(kByteOrderMark), std::end(kByteOrderMark));
    }
    LineWriter& Word(const char* word) {
        line_.clear();
        AppendAscii(line_, word);
        return *this;
    }
    LineWriter& Field(TextView text) {
        line_ += kTab;
        AppendEscaped(line_, text);
        return *this;
    }
    LineWriter& Ascii(const char* text) {
        line_ += kTab;
        AppendAscii(line_, text);
        return *this;
    }
    LineWriter& Decimal(std::uint64_t value) {
        line_ += kTab;
        AppendDecimal(line_, value);
        return *this;
    }
    LineWriter& Hash(std::uint64_t hash) {
        line_ += kTab;
        AppendHash(line_, hash);
        return *this;
    }
    void End() {
        line_ += kLineEnd;
        for (const WideChar c : line_) {
            bytes_.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes_.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
        }
        ++lines_;
    }
    std::size_t NextLine() const { return lines_ + 1; }

private:
    std::vector<unsigned char>& bytes_;
    WideText line_;
    std::size_t lines_ = 0;
};

void WriteFileLine(LineWriter& out, const char* word, const RecordedFile& file) {
    out.Word(word).Decimal(file.size).Decimal(file.lastWriteTime).Hash(file.hash).Field(file.path).End();
}

LineWriter& KeyFields(LineWriter& out, const RecordedKey& key) {
    return out.Ascii(RootName(key.root)).Ascii(ViewName(key.view)).Field(key.path);
}

void WriteValueLine(LineWriter& out, const RecordedValue& value) {
    KeyFields(out.Word(word::kValue), value.key).Field(value.name).Ascii(TypeName(value.type));
    if (value.type == RegistryValueType::Dword) out.Decimal(value.number);
    else out.Field(value.text);
    out.End();
}

// A relative or full path, as its line asks, that fits a field.
RecordProblem PathProblem(TextView path, bool full) {
    if (!FitsField(path)) return RecordProblem::BadFields;
    return (full ? IsRecordFullPath(path) : IsRecordRelativePath(path)) ? RecordProblem::None : RecordProblem::BadPath;
}

RecordProblem KeyProblem(TextView path) {
    if (!FitsField(path)) return RecordProblem::BadFields;
    return IsRecordKeyPath(path) ? RecordProblem::None : RecordProblem::BadPath;
}

RecordProblem ValueProblem(const RecordedValue& value) {
    if (!FitsField(value.name) || !FitsField(value.text)) return RecordProblem::BadFields;
    return KeyProblem(value.key.path);
}

// Writes every line but the first and the end, up to the first item that
// breaks the rules, whose line is then the writer's next.
RecordProblem WriteItems(const InstallRecord& record, LineWriter& out) {
    if (record.brand.empty()) return RecordProblem::NoBrand;
    if (!FitsField(record.brand) || (record.version && !FitsField(*record.version))) return RecordProblem::BadFields;
    out.Word(word::kBrand).Field(record.brand).End();
    if (record.version) out.Word(word::kVersion).Field(*record.version).End();
    if (record.createdInstallFolder) out.Word(word::kOwnFolder).End();
    RecordProblem problem = RecordProblem::None;
    for (const WideText& folder : record.folders) {
        if ((problem = PathProblem(folder, false)) != RecordProblem::None) return problem;
        out.Word(word::kFolder).Field(folder).End();
    }
    for (const RecordedFile& file : record.files) {
        if ((problem = PathProblem(file.path, false)) != RecordProblem::None) return problem;
        WriteFileLine(out, word::kFile, file);
    }
    for (const RecordedKey& key : record.keys) {
        if ((problem = KeyProblem(key.path)) != RecordProblem::None) return problem;
        KeyFields(out.Word(word::kKey), key).End();
    }
    for (const RecordedValue& value : record.values) {
        if ((problem = ValueProblem(value)) != RecordProblem::None) return problem;
        WriteValueLine(out, value);
    }
    for (const auto& [paths, kind] : {std::pair{&record.links, word::kLink}, std::pair{&record.programGroups, word::kGroup}}) {
        for (const WideText& path : *paths) {
            if ((problem = PathProblem(path, true)) != RecordProblem::None) return problem;
            out.Word(kind).Field(path).End();
        }
    }
    if (record.updater) {
        if ((problem = PathProblem(record.updater->path, true)) != RecordProblem::None) return problem;
        WriteFileLine(out, word::kUpdater, *record.updater);
    }
    return RecordProblem::None;
}

// ---- reading ----

std::uint64_t HashOfBytes(const unsigned char* data, std::size_t size) {
    ContentHash hash;
    hash.Add(data, size);
    return hash.Value();
}

// The fields of one line, unescaped; the word stays as written.
struct Line {
    TextView word;
    std::vector<WideText> fields;
};

bool SplitLine(TextView text, Line& line) {
    std::size_t tab = text.find(kTab);
    line.word = text.substr(0, tab);
    line.fields.clear();
    while (tab != TextView::npos) {
        const std::size_t start = tab + 1;
        tab = text.find(kTab, start);
        const auto field = Unescaped(text.substr(start, tab == TextView::npos ? TextView::npos : tab - start));
        if (!field || !FitsField(*field)) return false;
        line.fields.push_back(*field);
    }
    return true;
}

std::optional<RecordedFile> FileOf(const Line& line) {
    const auto size = DecimalOf(line.fields[0]), time = DecimalOf(line.fields[1]), hash = HashOf(line.fields[2]);
    if (!size || !time || !hash) return std::nullopt;
    return RecordedFile{line.fields[3], *size, *time, *hash};
}

std::optional<RecordedKey> KeyOf(const Line& line) {
    const auto root = RootOf(line.fields[0]);
    const auto view = ViewOf(line.fields[1]);
    if (!root || !view) return std::nullopt;
    return RecordedKey{*root, *view, line.fields[2]};
}

std::optional<RecordedValue> ValueOf(const Line& line) {
    const auto key = KeyOf(line);
    const auto type = TypeOf(line.fields[4]);
    if (!key || !type) return std::nullopt;
    RecordedValue value{*key, line.fields[3], *type, {}, 0};
    if (*type != RegistryValueType::Dword) {
        value.text = line.fields[5];
        return value;
    }
    const auto number = DecimalOf(line.fields[5]);
    if (!number || *number > UINT32_MAX) return std::nullopt;
    value.number = static_cast<std::uint32_t>(*number);
    return value;
}

std::size_t FieldCountOf(TextView word) {
    const struct {
        const char* word;
        std::size_t fields;
    } kCounts[] = {{word::kBrand, 1}, {word::kVersion, 1}, {word::kOwnFolder, 0}, {word::kFolder, 1},
                   {word::kFile, 4},  {word::kKey, 3},     {word::kValue, 6},     {word::kLink, 1},
                   {word::kGroup, 1}, {word::kUpdater, 4}};
    for (const auto& count : kCounts) {
        if (EqualsAscii(word, count.word)) return count.fields;
    }
    return SIZE_MAX;
}

// Takes one line's item into the record.
RecordProblem TakeLine(const Line& line, InstallRecord& record) {
    const std::size_t count = FieldCountOf(line.word);
    if (count == SIZE_MAX) return RecordProblem::UnknownLine;
    if (line.fields.size() != count) return RecordProblem::BadFields;
    const TextView w = line.word;
    if (EqualsAscii(w, word::kBrand)) {
        if (!record.brand.empty()) return RecordProblem::Repeated;
        if (line.fields[0].empty()) return RecordProblem::BadFields;
        record.brand = line.fields[0];
    } else if (EqualsAscii(w, word::kVersion)) {
        if (record.version) return RecordProblem::Repeated;
        record.version = line.fields[0];
    } else if (EqualsAscii(w, word::kOwnFolder)) {
        if (record.createdInstallFolder) return RecordProblem::Repeated;
        record.createdInstallFolder = true;
    } else if (EqualsAscii(w, word::kFolder)) {
        if (!IsRecordRelativePath(line.fields[0])) return RecordProblem::BadPath;
        record.folders.push_back(line.fields[0]);
    } else if (EqualsAscii(w, word::kFile) || EqualsAscii(w, word::kUpdater)) {
        const bool updater = EqualsAscii(w, word::kUpdater);
        const auto file = FileOf(line);
        if (!file) return RecordProblem::BadFields;
        if (PathProblem(file->path, updater) != RecordProblem::None) return RecordProblem::BadPath;
        if (!updater) record.files.push_back(*file);
        else if (record.updater) return RecordProblem::Repeated;
        else record.updater = *file;
    } else if (EqualsAscii(w, word::kKey)) {
        const auto key = KeyOf(line);
        if (!key) return RecordProblem::BadFields;
        if (KeyProblem(key->path) != RecordProblem::None) return RecordProblem::BadPath;
        record.keys.push_back(*key);
    } else if (EqualsAscii(w, word::kValue)) {
        const auto value = ValueOf(line);
        if (!value) return RecordProblem::BadFields;
        if (KeyProblem(value->key.path) != RecordProblem::None) return RecordProblem::BadPath;
        record.values.push_back(*value);
    } else {
        if (!IsRecordFullPath(line.fields[0])) return RecordProblem::BadPath;
        (EqualsAscii(w, word::kLink) ? record.links : record.programGroups).push_back(line.fields[0]);
    }
    return RecordProblem::None;
}

// The code units behind the byte order mark.
WideText UnitsOf(const unsigned char* data, std::size_t size) {
    WideText text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<WideChar>(data[i] | data[i + 1] << 8);
    return text;
}

RecordProblem CheckFirstLine(TextView line) {
    Line first;
    if (!SplitLine(line, first) || !EqualsAscii(first.word, kFirstLineWord) || first.fields.size() != 1)
        return RecordProblem::NotARecord;
    const auto version = DecimalOf(first.fields[0]);
    if (!version || *version == 0) return RecordProblem::NotARecord;
    return *version > kInstallRecordVersion ? RecordProblem::NewerVersion : RecordProblem::None;
}

// The end line: the last of the text, holding the hash of every byte before
// it. `endAt` gets where it starts, in code units.
RecordProblem CheckEndLine(TextView text, const unsigned char* data, std::size_t& endAt) {
    if (text.empty() || text.back() != kLineEnd) return RecordProblem::Truncated;
    const std::size_t previousEnd = text.find_last_of(kLineEnd, text.size() - 2);
    if (previousEnd == TextView::npos) return RecordProblem::Truncated;
    endAt = previousEnd + 1;
    Line end;
    if (!SplitLine(text.substr(endAt, text.size() - 1 - endAt), end) || !EqualsAscii(end.word, word::kEnd))
        return RecordProblem::Truncated;
    const auto hash = end.fields.size() == 1 ? HashOf(end.fields[0]) : std::nullopt;
    const std::size_t hashedBytes = sizeof kByteOrderMark + 2 * endAt;
    if (!hash || *hash != HashOfBytes(data, hashedBytes)) return RecordProblem::Damaged;
    return RecordProblem::None;
}

}  // namespace

std::string RecordErrorText(const RecordError& error) {
    const char* what = "";
    switch (error.problem) {
        case RecordProblem::None: what = "no problem"; break;
        case RecordProblem::NotARecord: what = "not an install record"; break;
        case RecordProblem::NewerVersion: what = "the install record is of a newer version than this program reads"; break;
        case RecordProblem::TooLarge: what = "the install record is too large"; break;
        case RecordProblem::Truncated: what = "the install record is cut short: it has no end line"; break;
        case RecordProblem::Damaged: what = "the install record is damaged: its end line does not match it"; break;
        case RecordProblem::UnknownLine: what = "a line of a kind the install record does not have"; break;
        case RecordProblem::BadFields: what = "a field is missing, too many, too long or unreadable"; break;
        case RecordProblem::BadPath:
            what = "a path or registry key is empty, not relative or full as its kind asks, or names \".\" or \"..\"";
            break;
        case RecordProblem::Repeated: what = "brand, version, own-folder or updater is given twice"; break;
        case RecordProblem::NoBrand: what = "the install record names no brand"; break;
    }
    if (error.line == 0) return what;
    return "line " + std::to_string(error.line) + ": " + what;
}

RecordError WriteInstallRecord(const InstallRecord& record, std::vector<unsigned char>& bytes) {
    LineWriter out(bytes);
    out.Word(kFirstLineWord).Decimal(kInstallRecordVersion).End();
    if (const RecordProblem problem = WriteItems(record, out); problem != RecordProblem::None) {
        const RecordError error{problem, problem == RecordProblem::NoBrand ? 0 : out.NextLine()};
        bytes.clear();
        return error;
    }
    const std::uint64_t hash = HashOfBytes(bytes.data(), bytes.size());
    out.Word(word::kEnd).Hash(hash).End();
    return {};
}

RecordError ParseInstallRecord(const unsigned char* data, std::size_t size, InstallRecord& record) {
    record = InstallRecord{};
    if (size > kMaxInstallRecordBytes) return {RecordProblem::TooLarge, 0};
    if (size < sizeof kByteOrderMark || data[0] != kByteOrderMark[0] || data[1] != kByteOrderMark[1])
        return {RecordProblem::NotARecord, 0};
    const WideText text = UnitsOf(data + sizeof kByteOrderMark, size - sizeof kByteOrderMark);
    const TextView view(text);
    const std::size_t firstEnd = view.find(kLineEnd);
    if (const RecordProblem first = CheckFirstLine(view.substr(0, firstEnd)); first != RecordProblem::None)
        return {first, 1};
    if (size % 2 != 0) return {RecordProblem::Truncated, 0};
    std::size_t endAt = 0;
    if (const RecordProblem end = CheckEndLine(view, data, endAt); end != RecordProblem::None) return {end, 0};
    Line line;
    std::size_t number = 1;
    for (std::size_t start = firstEnd + 1; start < endAt; ++number) {
        const std::size_t stop = view.find(kLineEnd, start);
        if (!SplitLine(view.substr(start, stop - start), line)) return {RecordProblem::BadFields, number + 1};
        if (const RecordProblem problem = TakeLine(line, record); problem != RecordProblem::None)
            return {problem, number + 1};
        start = stop + 1;
    }
    if (record.brand.empty()) return {RecordProblem::NoBrand, 0};
    return {};
}

}  // namespace norix::formats
