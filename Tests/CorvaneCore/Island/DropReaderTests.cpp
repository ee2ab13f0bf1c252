/*
 * Checks how dragged or dropped files are sorted into kinds such as picture, video, document or
 * folder. What can be read is passed in as a Readable, which holds picture types, playable
 * extensions and a function giving a path's content type. typeOf supplies that function from a
 * fixed table and everything() builds the fullest Readable, so the expected results don't depend
 * on the machine's own type database. The tests then vary the Readable, the paths and the drag's
 * type names and compare the sources that come back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Island/DropReader.hpp"

namespace corvane {
namespace {

// A small type table standing in for the system's: by name, and a PDF known by its content.
DropReader::ContentType typeOf(const std::string& path) {
    // The first entry of a list becomes the file's own type, and the whole list becomes the set of
    // types it counts as. So a docx is a Word document first and application/zip only by the set.
    const std::map<std::string, std::vector<std::string>> byExtension{
        {"pdf", {"application/pdf", "application/octet-stream"}},
        {"jpeg", {"image/jpeg", "application/octet-stream"}},
        {"png", {"image/png", "application/octet-stream"}},
        {"heic", {"image/heif", "image/heic", "application/octet-stream"}},
        {"mp4", {"video/mp4", "application/octet-stream"}},
        {"m4v", {"video/mp4", "video/x-m4v", "application/octet-stream"}},
        {"mov", {"video/quicktime", "application/octet-stream"}},
        {"wav", {"audio/x-wav", "application/octet-stream"}},
        {"mp3", {"audio/mpeg", "application/octet-stream"}},
        {"docx", {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "application/zip"}},
        {"csv", {"text/csv", "text/plain", "application/octet-stream"}},
        {"rtf", {"application/rtf", "text/rtf", "text/plain"}},
        {"note", {"text/x-note", "text/plain"}},
        {"tar", {"application/x-tar", "application/octet-stream"}},
        {"rtfd", {"inode/directory"}},
    };
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    // A name without a dot gets an empty extension, which isn't in the table, and goes on to the
    // fixed names below.
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The table's keys are lower case, so photo.JPEG and letter.RTF need this step. std::tolower
    // is undefined for negative char values, hence the cast.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (const auto it = byExtension.find(ext); it != byExtension.end())
        return {it->second.front(), {it->second.begin(), it->second.end()}};
    if (name == "scan") return {"application/pdf", {"application/pdf"}};
    if (name == "story") return {"text/rtf", {"text/rtf", "text/plain"}};
    if (name == "blob") return {"application/octet-stream", {"application/octet-stream"}};
    return {};
}

// pictures holds MIME types, while playable holds bare extensions. HEIC is absent from pictures,
// which is why photo.heic is expected as other() although typeOf knows its type.
DropReader::Readable everything() {
    DropReader::Readable r;
    r.pictures = {"image/jpeg", "image/png", "image/gif", "image/bmp"};
    r.playable = {"mp4", "mov", "m4v", "wav", "m4a", "mp3"};
    r.contentType = typeOf;
    return r;
}

TEST(DropReader, FilePathsOfAUriList) {
    // Lines may end in CRLF or LF. Comments and other schemes are skipped, %20 is decoded, and a
    // file URL counts only with an empty host or localhost, so the one on host "far" is dropped.
    EXPECT_EQ(DropReader::filePaths("# comment\r\nfile:///home/a/My%20Photo.png\r\nhttps://example.com/x\r\n"
                                    "file://localhost/tmp/b.txt\nfile://far/c\n"),
              (std::vector<std::string>{"/home/a/My Photo.png", "/tmp/b.txt"}));
    EXPECT_TRUE(DropReader::filePaths("").empty());
}

TEST(DropReader, SortsEachFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("drop-reader-" + std::to_string(::getpid()));
    // These two must exist on disk: typeOf has no type for "Stuff", so only the file system shows
    // that it is a folder. Notes.rtfd is a directory too, yet must come out as a rich text
    // document.
    std::filesystem::create_directories(dir / "Stuff");
    std::filesystem::create_directories(dir / "Notes.rtfd");
    const DropReader::Readable all = everything();
    DropReader::Readable none;
    none.contentType = typeOf;
    // none knows the types but can show nothing; blind could show everything but has no type
    // function, so even report.pdf becomes other().
    DropReader::Readable blind = everything();
    blind.contentType = nullptr;
    struct Row {
        std::string path;
        const DropReader::Readable* readable;
        DropSource expected;
    };
    // Some rows fix an order of checks. letter.RTF also counts as text/plain but must be rtf, so
    // rich text has to win over plain text. clip.m4v and clip.MP4 share the first type video/mp4
    // but differ in the flag, so that type alone can't decide it.
    const Row rows[] = {
        {"/nowhere/report.pdf", &all, DropSource::pdf()},
        {(dir / "Stuff").string(), &all, DropSource::folder()},
        {(dir / "Notes.rtfd").string(), &all, DropSource::documentOf(DocumentFormat::rtf)},
        {"/nowhere/README", &all, DropSource::other()},
        {"/x/scan", &all, DropSource::pdf()},
        {"/x/blob", &all, DropSource::other()},
        {"/x/report.pdf", &blind, DropSource::other()},
        {"/x/photo.heic", &all, DropSource::other()},
        {"/x/photo.JPEG", &all, DropSource::pictureOf(PictureFormat::jpeg)},
        {"/x/photo.png", &none, DropSource::other()},
        {"/x/clip.MP4", &all, DropSource::video(true)},
        {"/x/clip.mov", &all, DropSource::video(false)},
        {"/x/clip.m4v", &all, DropSource::video(false)},
        {"/x/clip.mov", &none, DropSource::other()},
        {"/x/song.wav", &all, DropSource::audioOf(AudioFormat::wav)},
        {"/x/song.mp3", &all, DropSource::audioOf(std::nullopt)},
        {"/x/song.wav", &none, DropSource::other()},
        {"/x/letter.docx", &all, DropSource::documentOf(DocumentFormat::word)},
        {"/x/data.csv", &all, DropSource::documentOf(DocumentFormat::text)},
        {"/x/memo.note", &all, DropSource::documentOf(DocumentFormat::text)},
        {"/x/story", &all, DropSource::documentOf(DocumentFormat::rtf)},
        {"/x/letter.RTF", &all, DropSource::documentOf(DocumentFormat::rtf)},
        {"/x/archive.tar", &all, DropSource::other()},
    };
    for (const Row& row : rows) EXPECT_EQ(DropReader::source(row.path, *row.readable), row.expected) << row.path;
    std::filesystem::remove_all(dir);
}

TEST(DropReader, SourcesOfADrag) {
    const auto all = everything();
    // Without file paths the picture comes from the drag's own types; PNG is chosen here although
    // TIFF is listed first.
    EXPECT_EQ(DropReader::sources({"public.tiff", "public.png"}, {}, all),
              (std::vector<DropSource>{DropSource::pictureOf(PictureFormat::png)}));
    // A path alone isn't enough: without the file-url type it is ignored.
    EXPECT_TRUE(DropReader::sources({"public.utf8-plain-text"}, {"/x/a.png"}, all).empty());
    EXPECT_TRUE(DropReader::sources({"public.url"}, {}, all).empty());
    // Each path gives one source in the same order, and an unknown file stays in the list as
    // other().
    EXPECT_EQ(
        DropReader::sources({"public.file-url"}, {"/x/a.png", "/x/b.pdf", "/x/c"}, all),
        (std::vector<DropSource>{DropSource::pictureOf(PictureFormat::png), DropSource::pdf(), DropSource::other()}));
}

TEST(DropReader, KeptExtensionsComeInPairs) {
    EXPECT_EQ(DropReader::keptPictureExtensions({"public.jpeg", "public.tiff"}),
              (std::set<std::string>{"jpg", "jpeg", "tif", "tiff"}));
    EXPECT_TRUE(DropReader::keptPictureExtensions({}).empty());
    EXPECT_EQ(DropReader::keptVideoExtensions(), (std::set<std::string>{"mp4", "mov", "m4v"}));
}

}  // namespace
}  // namespace corvane
