/*
 * Puts real files, paths that lead nowhere and hand-made drag data before DropFileTypes and
 * compares how it sorts them. The fixture keeps a temporary folder, and make() writes a file there
 * and returns the path that goes into the call under test. Single files are checked for kind and
 * MIME type, then the playable and readable sets, and last whole drops with several entries. The
 * results lean on the machine's shared MIME database and FFmpeg.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

namespace {

class DropFileTypesTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    // GoogleTest builds a new fixture for each test, so file names used in one test cannot meet
    // those of another.
    test::TemporaryFolder folder;
    // The view carries its own length: contents with zero bytes need a sized std::string, since a
    // bare literal would end at the first zero.
    std::string make(const std::string& name, std::string_view contents) {
        test::writeFile(folder.path() / name, contents);
        return (folder.path() / name).string();
    }
};

// Real files sorted by the shared MIME database: the name first, then the bytes.
TEST_F(DropFileTypesTest, SortsFilesByTheirContent) {
    // Both are directories, yet only Stuff is expected as a folder: the .rtfd name makes the other
    // one an RTF document.
    std::filesystem::create_directories(folder.path() / "Notes.rtfd");
    std::filesystem::create_directories(folder.path() / "Stuff");
    const std::string pdfBytes = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";
    struct Row {
        std::string path;
        DropSource expected;
    };
    // Rows built with make() exist on disk before the first check runs. Apart from the two
    // directories, the rows built from folder.path() name files that were never written, so
    // gone.pdf or photo.PNG can be sorted by name alone. The explicit 8 keeps all bytes of
    // "unknown"; without it the string would stop after three, at its first zero.
    const Row rows[] = {
        {make("scan", pdfBytes), DropSource::pdf()},
        {make("report.pdf", pdfBytes), DropSource::pdf()},
        {(folder.path() / "gone.pdf").string(), DropSource::pdf()},
        {make("unknown", std::string("\x01\x02\x7f\x00\x9c\xfe\x11\x00", 8)), DropSource::other()},
        {(folder.path() / "Notes.rtfd").string(), DropSource::documentOf(DocumentFormat::rtf)},
        {(folder.path() / "Stuff").string(), DropSource::folder()},
        {make("minutes.md", "# Minutes\n"), DropSource::documentOf(DocumentFormat::text)},
        {make("plan", "a plan in plain words\n"), DropSource::documentOf(DocumentFormat::text)},
        {make("story", "{\\rtf1\\ansi hello}"), DropSource::documentOf(DocumentFormat::rtf)},
        {make("data.csv", "a,b\n1,2\n"), DropSource::documentOf(DocumentFormat::text)},
        {(folder.path() / "photo.PNG").string(), DropSource::pictureOf(PictureFormat::png)},
        {(folder.path() / "clip.mp4").string(), DropSource::video(true)},
        {(folder.path() / "clip.m4v").string(), DropSource::video(false)},
        {(folder.path() / "clip.mkv").string(), DropSource::video(false)},
        {(folder.path() / "song.wav").string(), DropSource::audioOf(AudioFormat::wav)},
        {(folder.path() / "song.aiff").string(), DropSource::audioOf(AudioFormat::aiff)},
        {(folder.path() / "song.mp3").string(), DropSource::audioOf(std::nullopt)},
    };
    for (const Row& row : rows) EXPECT_EQ(DropFileTypes::source(row.path), row.expected) << row.path;
}

TEST_F(DropFileTypesTest, ContentTypeCarriesAncestorsAndAliases) {
    const auto markdown = DropFileTypes::contentType(make("todo.md", "- one\n"));
    EXPECT_EQ(markdown.name, "text/markdown");
    // Markdown's own name is text/markdown, so this match has to come through its parent type.
    EXPECT_TRUE(markdown.conformsTo("text/plain"));
    const auto rtf = DropFileTypes::contentType(make("letter.rtf", "{\\rtf1 hi}"));
    // Either name will do, so the test does not depend on which one the installed database treats
    // as the main name and which as the alias.
    EXPECT_TRUE(rtf.conformsTo("text/rtf") || rtf.conformsTo("application/rtf"));
    // Unrecognised bytes are expected to give an empty name, not a generic binary type.
    EXPECT_TRUE(DropFileTypes::contentType(make("blob", std::string("\x01\x02\x00\xff", 4))).name.empty());
}

// The playable set is FFmpeg's, not a fixed list: demuxers with their own extensions and those
// known through their muxer's.
TEST_F(DropFileTypesTest, PlayableExtensionsComeFromTheDemuxers) {
    const auto& playable = DropFileTypes::playableExtensions();
    for (const char* ext : {"mp4", "mov", "m4a", "mkv", "webm", "mp3", "flac", "wav", "aiff", "aif", "mpg", "ogg"})
        EXPECT_TRUE(playable.count(ext)) << ext;
    for (const char* ext : {"pdf", "docx", "md", "zip"}) EXPECT_FALSE(playable.count(ext)) << ext;
    // This set is keyed by MIME names, while the playable one is keyed by extensions without a
    // dot.
    EXPECT_TRUE(DropFileTypes::readablePictures().count("image/png"));
    EXPECT_TRUE(DropFileTypes::readablePictures().count("image/jpeg"));
}

TEST_F(DropFileTypesTest, SourcesOfADrop) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(make("a.txt", "words\n"))),
                   QUrl::fromLocalFile(QString::fromStdString(make("b", "%PDF-1.4\n%%EOF\n"))),
                   QUrl::fromLocalFile(QString::fromStdString(folder.path().string()))});
    // The vector comparison checks order as well: text, PDF and folder must come back in the order
    // of the URLs.
    EXPECT_EQ(DropFileTypes::sources(files), (std::vector<DropSource>{DropSource::documentOf(DocumentFormat::text),
                                                                      DropSource::pdf(), DropSource::folder()}));
    EXPECT_EQ(DropFileTypes::filePaths(files).size(), 3u);

    QMimeData picture;
    // These four bytes are no complete picture, so the PNG kind has to follow without decoding an
    // image.
    picture.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    EXPECT_EQ(DropFileTypes::sources(picture), (std::vector<DropSource>{DropSource::pictureOf(PictureFormat::png)}));

    QMimeData words;
    words.setText(QStringLiteral("just words"));
    // Text alone yields an empty list, not one entry of the kind "other".
    EXPECT_TRUE(DropFileTypes::sources(words).empty());
}

}  // namespace
