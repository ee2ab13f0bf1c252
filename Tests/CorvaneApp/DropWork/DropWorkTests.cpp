/*
 * Runs DropWork against a real temporary shelf folder, with small lambdas in place of the workers
 * that convert files. A test fills in only the workers it needs, calls run, and compares the
 * returned result, the names on the shelf and sometimes the captured log. File types come from
 * typeByExtension, so the outcome doesn't hang on the machine's MIME database. Tests of write and
 * reason call those directly, and the last ones cover limits on time and pages and the abandoning
 * of jobs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "CorvaneApp/DropWork/DropWork.hpp"
#include "CorvaneApp/DropWork/DropWorkBudget.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/PlainProblem.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// Files are told apart by their extension here; the real table asks the MIME database.
DropReader::ContentType typeByExtension(const std::string& path) {
    static const std::map<std::string, std::string> types{
        {".txt", "text/plain"},      {".md", "text/markdown"}, {".pdf", "application/pdf"},    {".png", "image/png"},
        {".mov", "video/quicktime"}, {".wav", "audio/x-wav"},  {".bin", "application/x-thing"}};
    const auto it = types.find(fs::path(path).extension().string());
    // An unlisted extension gives an empty type that counts as nothing.
    if (it == types.end()) return {};
    std::set<std::string> counts{it->second};
    // Markdown also counts as plain text, so a choice meant for text accepts a .md file.
    if (it->second == "text/markdown") counts.insert("text/plain");
    return {it->second, counts};
}

class DropWorkTest : public ::testing::Test {
protected:
    // The shelf has to exist before a job starts, since the runner makes its temporary folder
    // inside it. No worker is set here, so a choice whose worker a test leaves out has nothing to
    // run it.
    void SetUp() override {
        fs::create_directories(shelf);
        fs::create_directories(dropped);
        workers.readable.pictures = {"image/png"};
        workers.readable.playable = {"mov", "wav"};
        workers.readable.contentType = typeByExtension;
    }

    PictureInput file(const std::string& name, std::string_view contents = "bytes") {
        test::writeFile(dropped / name, contents);
        return PictureInput::ofFile(dropped / name);
    }
    std::vector<std::string> shelfNames() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(shelf)) out.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to compare them with a
        // fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Nothing of the runner's temporary folders stays behind.
    void expectNoLeftovers() const {
        for (const auto& entry : fs::directory_iterator(shelf))
            EXPECT_EQ(entry.path().filename().string().rfind(".corvane-work-", 0), std::string::npos) << entry.path();
    }

    // Must stay above shelf and dropped: members are initialised in the order they are declared,
    // and both paths are built from this one.
    test::TemporaryFolder folder;
    fs::path shelf = folder.path() / "tray";
    fs::path dropped = folder.path() / "dropped";
    DropWorkers workers;
};

TEST_F(DropWorkTest, PairsInputsWithNamesAndStopsAtTheShorterList) {
    workers.picture.smaller = [](const PictureInput& input, const fs::path& at) {
        test::writeFile(at, "small " + input.displayName());
    };
    const std::vector<PictureInput> three{file("a.png"), file("b.png"), file("c.png")};
    // Three inputs but two names: c.png is left out without being reported as a failure.
    const DropWorkResult fewer = DropWork::run(three, DropChoice{"smaller"}, {"a s.png", "b s.png"}, shelf, workers);
    EXPECT_EQ(fewer.made, 2);
    EXPECT_TRUE(fewer.failures.empty());
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"a s.png", "b s.png"}));
    EXPECT_EQ(test::readFile(shelf / "b s.png"), "small b.png");

    const DropWorkResult more =
        DropWork::run({three[0], three[1]}, DropChoice{"smaller"}, {"x.png", "y.png", "z.png"}, shelf, workers);
    EXPECT_EQ(more.made, 2);
    EXPECT_FALSE(fs::exists(shelf / "z.png"));

    const DropWorkResult none = DropWork::run({}, DropChoice{"smaller"}, {"q.png"}, shelf, workers);
    // With no inputs the result is wholly empty: nothing made, no failures and no text.
    EXPECT_EQ(none, (DropWorkResult{DropChoice{"smaller"}, 0, {}, std::nullopt}));
    expectNoLeftovers();
}

TEST_F(DropWorkTest, AFailureNeverStopsTheRestAndIsLogged) {
    test::LogCapture log;
    // The file is written before the throw, so the test can tell whether a failed output is
    // cleared away and not only whether it is reported.
    workers.picture.smaller = [](const PictureInput& input, const fs::path& at) {
        test::writeFile(at, "half");  // written, then given up: nothing of it may reach the shelf
        if (input.displayName() == "b.png") throw DropWork::Failure(DropWork::Failure::Case::alreadySmall);
    };
    const DropWorkResult result = DropWork::run({file("a.png"), file("b.png"), file("c.png")}, DropChoice{"smaller"},
                                                {"a 1.png", "b 1.png", "c 1.png"}, shelf, workers);
    EXPECT_EQ(result.made, 2);
    // A failure carries the input's name, b.png, not the name planned for its output.
    EXPECT_EQ(result.failures, (std::vector<DropFailure>{{"b.png", DropWorkResult::alreadySmall()}}));
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"a 1.png", "c 1.png"}));
    EXPECT_TRUE(log.contains("shelf", "drop box: smaller gave nothing: alreadySmall"));
    expectNoLeftovers();
}

// A choice that does not fit the input, and work this build does not have, fail as unreadable.
TEST_F(DropWorkTest, ChoicesThatDoNotFitFailAsUnreadable) {
    // Counts calls to the two workers set below. It must stay 0, which shows that an input that
    // doesn't fit is refused before a worker sees it.
    int called = 0;
    workers.media.mp4 = [&called](const fs::path&, const fs::path&) { ++called; };
    workers.pdf.pages = [&called](const fs::path&, PictureFormat, const fs::path&) { ++called; };
    struct Row {
        DropChoice choice;
        PictureInput input;
    };
    // Inputs made with ofData are bytes without a file of their own, which is why mp4 and
    // nameInOrder can't take them. A still picture fits neither mp4 nor the choices that work on
    // PDF pages.
    const Row rows[] = {
        {DropChoice{"mp4"}, PictureInput::ofData("png bytes", "Dropped image.png")},
        {DropChoice{"mp4"}, file("still.png")},
        {DropChoice::pages(PictureFormat::png), file("photo.png")},
        {DropChoice{"splitPages"}, file("photo.png")},
        {DropChoice::audio(AudioFormat::wav), file("clip.mov")},
        {DropChoice{"gif"}, file("clip.mov")},  // no worker for it in this table
        {DropChoice{"notesFromIt"}, file("song.wav")},
        {DropChoice{"nameInOrder"}, PictureInput::ofData("png bytes", "Dropped image.png")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice.name);
        const DropWorkResult result = DropWork::run({row.input}, row.choice, {"out"}, shelf, workers);
        EXPECT_EQ(result.made, 0);
        EXPECT_EQ(result.failures, (std::vector<DropFailure>{{row.input.displayName(), DropWorkResult::unreadable()}}));
    }
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(shelfNames().empty());
}

TEST_F(DropWorkTest, JoinsAreNamedAfterTheirOutput) {
    // A join hands the inputs to one worker call and makes one output, so only the first name is
    // used and a failure is named after that output.
    std::vector<std::string> joinedNames;
    workers.bundle.zip = [&joinedNames](const std::vector<PictureInput>& inputs, const fs::path& at) {
        for (const auto& input : inputs) joinedNames.push_back(input.displayName());
        test::writeFile(at, "zip");
    };
    workers.pdf.join = [](const std::vector<PictureInput>&, const fs::path& at) {
        test::writeFile(at, "%PDF");
        throw DropWork::Failure(DropWork::Failure::Case::unwritable);
    };
    const std::vector<PictureInput> inputs{file("a.png"), file("b.txt")};

    // With no name to write to, the join isn't tried: the worker above throws each time it is
    // called, and yet no failure is reported.
    EXPECT_EQ(DropWork::run(inputs, DropChoice{"onePDF"}, {}, shelf, workers),
              (DropWorkResult{DropChoice{"onePDF"}, 0, {}, std::nullopt}));
    EXPECT_EQ(DropWork::run(inputs, DropChoice{"onePDF"}, {"a.pdf", "ignored.pdf"}, shelf, workers),
              (DropWorkResult{DropChoice{"onePDF"}, 0, {{"a.pdf", DropWorkResult::unwritable()}}, std::nullopt}));
    EXPECT_EQ(DropWork::run(inputs, DropChoice{"zip"}, {"a and more.zip", "x.zip"}, shelf, workers),
              (DropWorkResult{DropChoice{"zip"}, 1, {}, std::nullopt}));
    EXPECT_EQ(joinedNames, (std::vector<std::string>{"a.png", "b.txt"}));
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"a and more.zip"}));
    expectNoLeftovers();
}

TEST_F(DropWorkTest, PictureCopiesGoThroughTheConverter) {
    workers.picture.convert = [](const PictureInput& input, PictureFormat format, const fs::path& at) {
        if (input.displayName() == "bad.png") throw DropWork::Failure(DropWork::Failure::Case::unreadable);
        // Writing the format's label into the file lets the last check see that the chosen format
        // reached the converter.
        test::writeFile(at, std::string(pictureLabel(format)));
    };
    const DropWorkResult result =
        DropWork::run({file("bad.png"), PictureInput::ofData("bytes", "Dropped image.png")},
                      DropChoice::picture(PictureFormat::jpeg), {"bad.jpg", "Dropped image.jpg"}, shelf, workers);
    EXPECT_EQ(result.made, 1);
    EXPECT_EQ(result.failures, (std::vector<DropFailure>{{"bad.png", DropWorkResult::unreadable()}}));
    EXPECT_EQ(test::readFile(shelf / "Dropped image.jpg"), "JPG");
}

TEST_F(DropWorkTest, ReasonForEachKindOfError) {
    test::LogCapture log;
    // Wraps the error in an exception_ptr, the form reason expects, and takes any type so that one
    // helper serves the three kinds of error.
    const auto reasonOf = [](auto error) { return DropWork::reason(std::make_exception_ptr(error)); };
    EXPECT_EQ(reasonOf(DropWork::Failure(DropWork::Failure::Case::noSubject)), DropWorkResult::noSubject());
    // A DropWork::Failure already has its own sentence, so reason logs nothing for it. The two
    // other errors below are logged once each, which makes the count of 2 at the end.
    EXPECT_TRUE(log.lines().empty());

    const std::system_error taken(std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(reasonOf(taken), PlainProblem::file(taken));
    EXPECT_TRUE(log.contains("shelf", "drop box: " + taken.code().message()));

    const std::runtime_error odd("something odd");
    EXPECT_EQ(reasonOf(odd), PlainProblem::file(odd));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().back().level, LogLevel::error);
}

TEST_F(DropWorkTest, WriteMovesOneFinishedFileThroughAPrivateFolder) {
    fs::path seen;
    // The worker is given a path with the final file name, inside a new folder in the shelf that
    // only the owner can enter. The shelf thus gets the file under its own name only when it is
    // finished, and the move stays within one directory tree.
    DropWork::write(shelf / "out.txt", [&seen, this](const fs::path& temporary) {
        seen = temporary;
        EXPECT_EQ(temporary.filename(), "out.txt");
        EXPECT_EQ(temporary.parent_path().parent_path(), fs::path(shelf));
        // rfind with position 0 compares only at the start, so a result of 0 means that the name
        // begins with this prefix.
        EXPECT_EQ(temporary.parent_path().filename().string().rfind(".corvane-work-", 0), 0u);
        EXPECT_EQ(test::modeOf(temporary.parent_path()), 0700u);
        test::writeFile(temporary, "done");
    });
    EXPECT_EQ(test::readFile(shelf / "out.txt"), "done");
    // The private folder has to go as well, not only the file that was moved out of it.
    EXPECT_FALSE(fs::exists(seen.parent_path()));
    expectNoLeftovers();
}

TEST_F(DropWorkTest, WriteNeverReplacesANameTakenMeanwhile) {
    test::LogCapture log;
    workers.picture.smaller = [this](const PictureInput&, const fs::path& at) {
        test::writeFile(at, "ours");
        // The name is taken while the worker runs, after the job has begun, so a check made
        // beforehand would miss it. The final move itself must refuse to replace a file, which a
        // plain rename on POSIX would do.
        test::writeFile(shelf / "a 1.png", "theirs");  // another program takes the name meanwhile
    };
    const DropWorkResult result = DropWork::run({file("a.png")}, DropChoice{"smaller"}, {"a 1.png"}, shelf, workers);
    EXPECT_EQ(result.made, 0);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].name, "a.png");
    // The user sees the same sentence as for a "file exists" error from the system.
    EXPECT_EQ(result.failures[0].reason,
              PlainProblem::file(std::system_error(std::make_error_code(std::errc::file_exists))));
    EXPECT_EQ(test::readFile(shelf / "a 1.png"), "theirs");
    EXPECT_TRUE(log.contains("shelf", "drop box: smaller gave nothing: "));
    expectNoLeftovers();
}

TEST_F(DropWorkTest, WriteLeavesNothingWhenTheWorkerThrows) {
    // The worker's own exception must reach the caller unchanged, after the temporary folder with
    // the half-written file is removed.
    EXPECT_THROW(DropWork::write(shelf / "out.txt",
                                 [](const fs::path& temporary) {
                                     test::writeFile(temporary, "half");
                                     throw std::runtime_error("gave up");
                                 }),
                 std::runtime_error);
    EXPECT_TRUE(shelfNames().empty());
    // A shelf folder that is gone: the temporary folder cannot be made, and nothing is written.
    EXPECT_THROW(DropWork::write(folder.path() / "gone" / "out.txt", [](const fs::path&) { FAIL(); }),
                 std::system_error);
}

TEST_F(DropWorkTest, NameInOrderCopiesFilesAndFoldersAndKeepsLinks) {
    const PictureInput notes = file("notes.txt", "words");
    fs::create_directories(dropped / "Stuff" / "inner");
    test::writeFile(dropped / "Stuff" / "inner" / "x.txt", "x");
    // The link points at the root folder. A copy that followed it would try to take in the whole
    // file system, so the link has to be copied as a link.
    fs::create_symlink("/", dropped / "Stuff" / "root");
    const DropWorkResult result = DropWork::run({notes, PictureInput::ofFile(dropped / "Stuff")},
                                                DropChoice{"nameInOrder"}, {"notes 1.txt", "notes 2"}, shelf, workers);
    EXPECT_EQ(result.made, 2);
    EXPECT_EQ(test::readFile(shelf / "notes 1.txt"), "words");
    EXPECT_EQ(test::readFile(shelf / "notes 2" / "inner" / "x.txt"), "x");
    EXPECT_TRUE(fs::is_symlink(shelf / "notes 2" / "root"));
    // The inputs are copied, not moved: the dropped file and folder must still be in place.
    EXPECT_TRUE(fs::exists(dropped / "notes.txt"));
    EXPECT_TRUE(fs::exists(dropped / "Stuff" / "inner" / "x.txt"));
    expectNoLeftovers();
}

TEST_F(DropWorkTest, TextFileWritesTheTrimmedWordsAndOneLineFeed) {
    // The worker returns the file's text untouched, so the trimming and the single line feed at
    // the end come from DropWork. Text that is empty after trimming makes no file and is reported
    // as having no words.
    workers.document.text = [](const fs::path& path) { return test::readFile(path); };
    const DropWorkResult result = DropWork::run({file("a.txt", "\n  the words \n\n"), file("blank.md", " \n\t\n")},
                                                DropChoice{"textFile"}, {"a.txt", "blank.txt"}, shelf, workers);
    EXPECT_EQ(result.made, 1);
    EXPECT_EQ(result.failures, (std::vector<DropFailure>{{"blank.md", DropWorkResult::noWords()}}));
    EXPECT_EQ(test::readFile(shelf / "a.txt"), "the words\n");
}

TEST_F(DropWorkTest, CopyTextGathersTheWordsOfEveryInput) {
    workers.document.text = [](const fs::path& path) { return test::readFile(path); };
    // Every picture gives only white space here, as a picture without words would.
    workers.picture.text = [](const PictureInput&) { return std::string("  \n"); };
    struct Row {
        std::string label;
        std::vector<PictureInput> inputs;
        std::optional<std::string> text;
        std::vector<DropFailure> failures;
    };
    // Inputs without words are passed over as long as another input has some, so the first row
    // reports no failure for shot.png. Only when no words are found at all does one failure
    // appear, for the first input. An input that can't be read is listed even though the others
    // succeed.
    const Row rows[] = {
        {"words joined by a blank line",
         {file("minutes.md", "\n# Minutes \n"), PictureInput::ofData("png", "shot.png"), file("plan.txt", "plan\n")},
         "# Minutes\n\nplan",
         {}},
        {"a video among documents fails alone",
         {file("clip.mov"), file("todo.txt", "todo")},
         "todo",
         {{"clip.mov", DropWorkResult::unreadable()}}},
        {"no words anywhere: one failure for the first",
         {file("blank.txt", " \n "), PictureInput::ofData("png", "shot.png")},
         std::nullopt,
         {{"blank.txt", DropWorkResult::noWords()}}},
        {"a PDF with no reader here", {file("scan.pdf")}, std::nullopt, {{"scan.pdf", DropWorkResult::unreadable()}}},
        {"nothing dropped", {}, std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The text comes back in the result and no file is made, so made stays 0 and the given
        // name is not used.
        EXPECT_EQ(DropWork::run(row.inputs, DropChoice{"copyText"}, {"ignored"}, shelf, workers),
                  (DropWorkResult{DropChoice{"copyText"}, 0, row.failures, row.text}));
    }
    EXPECT_TRUE(shelfNames().empty());
}

TEST_F(DropWorkTest, WriteOutHearsOnlyRecordings) {
    test::LogCapture log;
    // Only talk.wav has speech; for other recordings the empty string means that nothing was
    // heard.
    workers.media.writtenOut = [](const fs::path& path) {
        return path.filename() == "talk.wav" ? std::string(" hello there \n") : std::string();
    };
    EXPECT_EQ(DropWork::run({file("clip.mov"), file("talk.wav"), PictureInput::ofData("png", "shot.png")},
                            DropChoice{"writeItOut"}, {}, shelf, workers),
              (DropWorkResult{DropChoice{"writeItOut"},
                              0,
                              {{"clip.mov", DropWorkResult::unreadable()}, {"shot.png", DropWorkResult::unreadable()}},
                              "hello there"}));
    EXPECT_TRUE(log.contains("shelf", "drop box: write it out gave nothing: unreadable"));
    // Two silent recordings give one failure, named after the first, just as with copied text that
    // has no words.
    EXPECT_EQ(DropWork::run({file("quiet.wav"), file("silent.wav")}, DropChoice{"writeItOut"}, {}, shelf, workers),
              (DropWorkResult{DropChoice{"writeItOut"}, 0, {{"quiet.wav", DropWorkResult::noSpeech()}}, std::nullopt}));
}

}  // namespace

// A job past its time: the worker that asks between its steps stops with the unreadable sentence,
// the inputs after it are not started, and nothing half-made reaches the shelf.
TEST_F(DropWorkTest, AJobPastItsTimeStopsAtItsNextStep) {
    // A clock that moves only when the test moves it, so sixty seconds pass at once and the end
    // time is exact.
    auto now = std::chrono::steady_clock::time_point{};
    // The budget holds as long as this object lives, so run does its work under it.
    const DropWork::JobBudget outer(std::chrono::seconds(60), [&now] { return now; });
    int started = 0;
    workers.picture.smaller = [&](const PictureInput&, const fs::path& at) {
        ++started;
        test::writeFile(at, "half");
        // The checks at 0 to 59 seconds pass and the one at 60 throws, so the time is used up on
        // reaching the limit, not after it. The bound of 1000 ends the loop if no check ever
        // throws.
        for (int page = 0; page < 1000; ++page) {
            DropWork::checkJob();
            now += std::chrono::seconds(1);
        }
    };
    const DropWorkResult result =
        DropWork::run({file("a.png"), file("b.png")}, DropChoice{"smaller"}, {"a 1.png", "b 1.png"}, shelf, workers);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(result.made, 0);
    // b.png is listed as a failure although its worker was never called, so the user still learns
    // about each input.
    EXPECT_EQ(result.failures, (std::vector<DropFailure>{{"a.png", DropWorkResult::unreadable()},
                                                         {"b.png", DropWorkResult::unreadable()}}));
    EXPECT_TRUE(shelfNames().empty());
    EXPECT_EQ(now, std::chrono::steady_clock::time_point{} + std::chrono::seconds(60));
}

// Page counts over the cap are refused; at the cap they are read.
TEST_F(DropWorkTest, PageCapIsInclusive) {
    EXPECT_NO_THROW(DropWork::checkPageCount(DropWork::kMostPages));
    EXPECT_THROW(DropWork::checkPageCount(DropWork::kMostPages + 1), DropWork::Failure);
    // The second argument replaces the usual cap: 41 pages are one too many for a cap of 40.
    EXPECT_THROW(DropWork::checkPageCount(41, 40), DropWork::Failure);
}

// Quitting abandons the job running now: it stops at its next step. Abandoning lasts for the
// process, so it runs in a child of its own.
TEST_F(DropWorkTest, QuittingAbandonsTheRunningJob) {
    // The loop has no end of its own: it can be left only when checkJob throws, which it must do
    // once jobs are abandoned.
    workers.picture.smaller = [](const PictureInput&, const fs::path&) {
        DropWork::abandonAll();
        for (;;) DropWork::checkJob();
    };
    const std::vector<PictureInput> inputs{file("a.png")};
    // Runs in the child process, where GoogleTest can see only the exit code, so the outcome is
    // folded into 0 for stopped with nothing on the shelf and 1 for anything else. _Exit leaves at
    // once, without running exit handlers.
    const auto runAndTell = [&] {
        const DropWorkResult result = DropWork::run(inputs, DropChoice{"smaller"}, {"a 1.png"}, shelf, workers);
        const bool stopped = result.failures == std::vector<DropFailure>{{"a.png", DropWorkResult::unreadable()}};
        std::_Exit(stopped && !fs::exists(shelf / "a 1.png") ? 0 : 1);
    };
    EXPECT_EXIT(runAndTell(), ::testing::ExitedWithCode(0), "");
    // The flag was set in the child alone. If it were set here too, later jobs in this test
    // process would stop at their first check.
    EXPECT_FALSE(DropWork::abandoned());
}
