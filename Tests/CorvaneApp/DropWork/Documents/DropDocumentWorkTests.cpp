/*
 * Checks DropDocumentWork from plain text up to whole office documents turned into PDF and RTF.
 * The text tests compare strings directly. The PDF tests write the returned bytes to a file and
 * let readPdf measure it with poppler's command line tools, and the RTF tests look at the raw
 * bytes and at what the file command reports. The office tests therefore need soffice, pdfinfo,
 * pdftotext and file to be installed where they run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "CorvaneApp/DropWork/Documents/DropDocumentWork.hpp"
#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

namespace {

// Gives each test its own temporary folder. It is also the base of OfficeDocumentTest, which adds
// the LibreOffice helper.
class DropDocumentWorkTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    std::filesystem::path make(const std::string& name, std::string_view bytes) {
        test::writeFile(folder.path() / name, bytes);
        return folder.path() / name;
    }
    test::TemporaryFolder folder;
};

TEST_F(DropDocumentWorkTest, ReadsPlainTextInItsEncoding) {
    struct Row {
        std::string name;
        std::string bytes;
        std::string words;
    };
    // The second row loses its byte order mark. In the third, a lone E9 byte is not valid UTF-8
    // and comes back as the two-byte é. The fourth is UTF-16 with zero bytes inside, hence the
    // explicit length of 6.
    const Row rows[] = {
        {"plain.txt", "caf\xc3\xa9 au lait\n", "caf\xc3\xa9 au lait\n"},
        {"marked.md", "\xef\xbb\xbf# Title\n", "# Title\n"},
        {"latin.txt", "caf\xe9\n", "caf\xc3\xa9\n"},
        {"wide.txt", std::string("\xff\xfeh\0i\0", 6), "hi"},
        {"no-extension", "just words\n", "just words\n"},
        {"data.csv", "a,b\n", "a,b\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(DropDocumentWork::text(make(row.name, row.bytes)), row.words) << row.name;
}

TEST_F(DropDocumentWorkTest, OtherDocumentsAreUnreadable) {
    // Three different ways to fail: a known type that is not text, bytes with a zero among them
    // and no extension, and a path where no file exists. They must end in the same failure case.
    const std::filesystem::path paths[] = {
        make("scan.pdf", "%PDF-1.4\n%%EOF\n"),
        make("blob", std::string("\x01\x02\x00\xff\xfe", 5)),
        folder.path() / "gone.txt",
    };
    for (const auto& path : paths) {
        try {
            DropDocumentWork::text(path);
            ADD_FAILURE() << path << " was read";
        } catch (const DropWork::Failure& failure) {
            EXPECT_EQ(failure.failure(), DropWork::Failure::Case::unreadable) << path;
        }
    }
}

}  // namespace

namespace {

// What poppler reads back from a PDF.
struct PdfFacts {
    // The starting values matter when a tool fails or a page has no words: pages stays 0, and the
    // box stays inside out, with left and top at 1e9, so the first word found replaces them.
    int pages = 0;
    double width = 0, height = 0;
    std::string words;
    // The box around all words, in points from the page's top left corner.
    double left = 1e9, top = 1e9, right = 0, bottom = 0;
    std::string boxes;  // every word's line of pdftotext, for a failure's message
};

// Runs pdfinfo for the page count and size, then pdftotext for the words and their places. The
// checks on the exit status don't stop the function, so after a failing tool the caller still gets
// the facts gathered so far.
PdfFacts readPdf(const std::filesystem::path& pdf) {
    PdfFacts facts;
    const test::ChildRun info = test::ChildProcess::run("pdfinfo", {pdf.string()});
    EXPECT_EQ(info.exitStatus, 0) << info.err;
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Pages:", 0) == 0) facts.pages = std::stoi(line.substr(6));
        if (line.rfind("Page size:", 0) == 0)
            std::sscanf(line.c_str(), "Page size: %lf x %lf", &facts.width, &facts.height);
    }
    // With -bbox the tool prints one word element per line with its corners in points, and the
    // final "-" sends that to standard output.
    const test::ChildRun boxes = test::ChildProcess::run("pdftotext", {"-bbox", pdf.string(), "-"});
    EXPECT_EQ(boxes.exitStatus, 0) << boxes.err;
    std::istringstream words(boxes.out);
    for (std::string line; std::getline(words, line);) {
        double xMin, yMin, xMax, yMax;
        char word[512] = {};
        // A line counts only when all five fields are read, which passes over the markup around
        // the words. The width of 511 leaves room for the closing zero in the 512-byte buffer.
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]", &xMin,
                        &yMin, &xMax, &yMax, word) == 5) {
            // Words are joined with single spaces, so a test can search for a phrase such as "line
            // two" although the tool reports each word apart.
            facts.words += std::string(word) + " ";
            facts.boxes += line + "\n";
            facts.left = std::min(facts.left, xMin);
            facts.top = std::min(facts.top, yMin);
            facts.right = std::max(facts.right, xMax);
            facts.bottom = std::max(facts.bottom, yMax);
        }
    }
    return facts;
}

class OfficeDocumentTest : public DropDocumentWorkTest {
protected:
    // An OpenDocument text made by LibreOffice itself from HTML, in a profile of the test's own.
    std::filesystem::path odt(const std::string& html) {
        const auto source = make("Minutes.html", html);
        const auto profile = folder.path() / "profile";
        // LibreOffice names its output after the source, so Minutes.html becomes made/Minutes.odt.
        // The separate profile keeps the run apart from a LibreOffice already open under the
        // user's own profile.
        const test::ChildRun run = test::ChildProcess::run(
            "soffice",
            {"-env:UserInstallation=file://" + profile.string(), "--headless", "--norestore", "--convert-to",
             "odt:writer8", "--outdir", (folder.path() / "made").string(), source.string()},
            {}, std::chrono::seconds(180));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return folder.path() / "made" / "Minutes.odt";
    }
    void save(const std::filesystem::path& at, const std::string& bytes) { test::writeFile(at, bytes); }
};

TEST(DropDocumentPaperTest, LetterInItsRegionsA4Elsewhere) {
    using DropDocumentWork::Paper;
    for (const char* region : {"US", "CA", "MX", "PH", "CL", "CO", "VE"})
        EXPECT_EQ(DropDocumentWork::paperForRegion(region), (Paper{612, 792})) << region;
    // The lower-case "us" and the empty string belong to the A4 rows: the region code is matched
    // exactly, and whatever is not listed falls back to A4.
    for (const char* region : {"DE", "FR", "GB", "BR", "JP", "us", ""})
        EXPECT_EQ(DropDocumentWork::paperForRegion(region), (Paper{595, 842})) << region;
}

TEST_F(OfficeDocumentTest, LongDocumentBecomesPagesInsideTheMargins) {
    std::string html = "<html><body><h1>Minutes</h1>";
    // 120 paragraphs that wrap are enough to fill at least three pages, and the number in each
    // lets the checks below look for the last one.
    for (int i = 0; i < 120; ++i)
        html += "<p>Paragraph " + std::to_string(i) +
                " of the <b>meeting</b> minutes, long enough to wrap round the "
                "line at least once on a page of ordinary width.</p>";
    html += "</body></html>";
    const auto document = odt(html);

    const auto pdf = folder.path() / "Minutes.pdf";
    save(pdf, DropDocumentWork::pdfData(document));
    const PdfFacts facts = readPdf(pdf);
    const DropDocumentWork::Paper paper = DropDocumentWork::paper();
    EXPECT_GE(facts.pages, 3);
    EXPECT_NEAR(facts.width, paper.width, 0.5);
    EXPECT_NEAR(facts.height, paper.height, 0.5);
    // The last paragraph has to be there, which shows that the text was not cut off after the
    // first pages.
    EXPECT_NE(facts.words.find("Paragraph 119"), std::string::npos);
    EXPECT_GE(facts.left, 72 - 0.5);
    EXPECT_GE(facts.top, 72 - 0.5);
    // The margin is 72 points, one inch, with half a point allowed for rounding. On Letter paper
    // the words must end by 612 - 72 + 0.5 = 540.5.
    EXPECT_LE(facts.right, paper.width - 72 + 0.5);
    EXPECT_LE(facts.bottom, paper.height - 72 + 0.5) << facts.boxes;
    // No page numbers of its own.
    EXPECT_EQ(facts.words.find(" 2 3 "), std::string::npos);

    const auto rtf = folder.path() / "Minutes.rtf";
    DropDocumentWork::rtf(document, rtf);
    const test::ChildRun file = test::ChildProcess::run("file", {"-b", rtf.string()});
    EXPECT_NE(file.out.find("Rich Text"), std::string::npos) << file.out;
    EXPECT_NE(test::readFile(rtf).find("Paragraph 119"), std::string::npos);
}

TEST_F(OfficeDocumentTest, TextKeepsItsOwnReading) {
    const auto notes = make("notes.md", "# Caf\xc3\xa9 {plans}\n\nline two\\\n");
    const auto rtf = folder.path() / "notes.rtf";
    DropDocumentWork::rtf(notes, rtf);
    const std::string bytes = test::readFile(rtf);
    EXPECT_NE(bytes.find("Caf\\u233?"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\\{plans\\}"), std::string::npos) << bytes;
    const test::ChildRun file = test::ChildProcess::run("file", {"-b", rtf.string()});
    EXPECT_NE(file.out.find("Rich Text"), std::string::npos) << file.out;

    const auto pdf = folder.path() / "notes.pdf";
    save(pdf, DropDocumentWork::pdfData(notes));
    const PdfFacts facts = readPdf(pdf);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_NE(facts.words.find("line two"), std::string::npos) << facts.words;

    // A document without words is not an error: it gives a PDF with one blank page.
    const auto empty = make("empty.txt", "");
    const auto blank = folder.path() / "empty.pdf";
    save(blank, DropDocumentWork::pdfData(empty));
    EXPECT_EQ(readPdf(blank).pages, 1);
}

TEST_F(OfficeDocumentTest, RtfdBundleIsReadByItsText) {
    // An RTFD document is a folder whose text lies in TXT.rtf. The folder's own path is passed in,
    // so this kind of directory must be told apart from an ordinary one, which the next test
    // expects to be refused.
    std::filesystem::create_directories(folder.path() / "Letter.rtfd");
    test::writeFile(folder.path() / "Letter.rtfd/TXT.rtf", "{\\rtf1\\ansi Dear neighbour, the fence is done.}");
    const auto pdf = folder.path() / "Letter.pdf";
    save(pdf, DropDocumentWork::pdfData(folder.path() / "Letter.rtfd"));
    EXPECT_NE(readPdf(pdf).words.find("fence is done."), std::string::npos);
}

TEST_F(OfficeDocumentTest, WhatCannotBeReadIsUnreadableAndLeavesNothing) {
    std::filesystem::create_directories(folder.path() / "Plans");
    const std::filesystem::path documents[] = {folder.path() / "gone.docx", folder.path() / "Plans"};
    for (const auto& document : documents) {
        SCOPED_TRACE(document.string());
        try {
            DropDocumentWork::rtf(document, folder.path() / "out.rtf");
            ADD_FAILURE() << "written";
        } catch (const DropWork::Failure& failure) {
            EXPECT_EQ(failure.failure(), DropWork::Failure::Case::unreadable);
        }
        // Only the exception's type is checked for the PDF; the exact case is checked for the RTF
        // above.
        EXPECT_THROW(DropDocumentWork::pdfData(document), DropWork::Failure);
        // A failed conversion must not leave an empty or partial file at the path it was given.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.rtf"));
    }
}

}  // namespace
