/*
 * Checks which inputs the converter takes from a drag, without decoding a picture. Each row of one
 * table holds the drag's flavours and URLs beside the inputs expected. A helper turns the row into
 * a QMimeData, the converter reads that, and the two lists are compared whole, so order and names
 * count as well as bytes. The test creates none of the files its paths name.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <memory>

#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "Support/Services/Application.hpp"

using namespace corvane;

namespace {

struct Flavour {
    const char* mime;
    std::string bytes;
};

std::unique_ptr<QMimeData> drag(const std::vector<Flavour>& flavours, const std::vector<std::string>& urls) {
    auto data = std::make_unique<QMimeData>();
    // The bytes go in as given, so an empty string still leaves its type listed in the drag, which
    // the row with an empty PNG relies on.
    for (const Flavour& f : flavours) data->setData(QString::fromLatin1(f.mime), QByteArray::fromStdString(f.bytes));
    QList<QUrl> list;
    for (const std::string& url : urls) list.push_back(QUrl(QString::fromStdString(url)));
    // Without URLs the list is left unset, so a row of picture data alone differs from a drag that
    // carries a URL list.
    if (!list.isEmpty()) data->setUrls(list);
    return data;
}

}  // namespace

// What a drop hands the converter: every file of a files drag, or one named picture of picture
// data, the first flavour of PNG, JPEG, TIFF present, its name from the drag's first URL.
TEST(PictureConverterInputs, FilesOrOneNamedPicture) {
    test::ensureApplication();
    struct Case {
        const char* what;
        std::vector<Flavour> flavours;
        std::vector<std::string> urls;
        // Empty when the drop gives nothing to convert. An empty PNG beside a filled JPEG also
        // expects this: the first flavour present decides, with no second try. The extension
        // follows the flavour and not the URL, so JPEG data from tabby.webp?size=large becomes
        // tabby.jpg.
        std::vector<PictureInput> expected;
    } cases[] = {
        {"files in order, pictures or not",
         {},
         {"file:///home/me/b.png", "file:///home/me/notes.txt"},
         {PictureInput::ofFile("/home/me/b.png"), PictureInput::ofFile("/home/me/notes.txt")}},
        {"picture data without a URL", {{"image/png", "PNG"}}, {}, {PictureInput::ofData("PNG", "Dropped image.png")}},
        {"PNG before TIFF",
         {{"image/tiff", "TIFF"}, {"image/png", "PNG"}},
         {},
         {PictureInput::ofData("PNG", "Dropped image.png")}},
        {"JPEG before TIFF",
         {{"image/tiff", "TIFF"}, {"image/jpeg", "JPEG"}},
         {},
         {PictureInput::ofData("JPEG", "Dropped image.jpg")}},
        {"TIFF kept as it is", {{"image/tiff", "TIFF"}}, {}, {PictureInput::ofData("TIFF", "Dropped image.tiff")}},
        {"named after a web address",
         {{"image/jpeg", "JPEG"}},
         {"https://example.com/cats/tabby.webp?size=large"},
         {PictureInput::ofData("JPEG", "tabby.jpg")}},
        {"only the first URL names it",
         {{"image/png", "PNG"}},
         {"https://example.com/first.gif", "https://example.com/second.gif"},
         {PictureInput::ofData("PNG", "first.png")}},
        {"a URL without a last component",
         {{"image/png", "PNG"}},
         {"https://example.com/"},
         {PictureInput::ofData("PNG", "Dropped image.png")}},
        {"a hidden name loses its dot",
         {{"image/png", "PNG"}},
         {"https://example.com/.secret.png"},
         {PictureInput::ofData("PNG", "secret.png")}},
        {"nothing read from the first flavour", {{"image/png", ""}, {"image/jpeg", "JPEG"}}, {}, {}},
        {"another picture type only", {{"image/gif", "GIF"}}, {}, {}},
        {"a link", {}, {"https://example.com/page"}, {}},
        {"text", {{"text/plain", "hello"}}, {}, {}},
        {"nothing", {}, {}, {}},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(PictureConverter::inputs(*drag(c.flavours, c.urls)), c.expected) << c.what;
}
