/*
 * Carries out one drop-box job: `run` picks a path by the choice's name, and the conversions
 * themselves are functions held in `DropWorkers`. Outputs in the shelf go through `write`, which
 * lets a worker fill a temporary place and moves the result in once it is complete. Paths that
 * handle inputs one at a time catch errors per input, so a failure becomes an entry in the result
 * and the next input still gets its turn. `copyText` and `writeOut` collect words instead of files
 * and finish in `gathered`.
 */
#include "CorvaneApp/DropWork/DropWork.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "CorvaneApp/DropWork/DropWorkBudget.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/NoReplaceFiles.hpp"
#include "Text/PlainProblem.hpp"
#include "Text/Text.hpp"

namespace corvane::DropWork {

namespace {

const Logger& shelfLog() { return Log::category("shelf"); }

[[noreturn]] void fail(Failure::Case failure) { throw Failure(failure); }

// An error as a log line may carry it: a failure by its case, a system error by its code's
// message (never the paths it names), anything else by its own words.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return std::string(toString(failure.failure()));
    } catch (const std::system_error& system) {
        // Also catches `filesystem_error`, whose `what()` would include paths. It must stand
        // before the handler for `std::exception`, its base class.
        return system.code().message();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "an unknown error";
    }
}

// For work that needs a file on disk; an input that is data alone fails here. The reference points
// into `input` and is valid as long as that is.
const Path& fileOf(const PictureInput& input) {
    if (!input.file) fail(Failure::Case::unreadable);
    return *input.file;
}

// A data input always counts as a picture.
DropSource kindOf(const PictureInput& input, const DropWorkers& workers) {
    if (!input.file) return DropSource::pictureOf(std::nullopt);
    return DropReader::source(input.file->string(), workers.readable);
}

template <class Function>
const Function& entry(const Function& function) {
    // Calling an empty `std::function` would throw `bad_function_call`; this way a worker that was
    // not supplied ends as an ordinary `unreadable` failure.
    if (!function) fail(Failure::Case::unreadable);
    return function;
}

void writeBytes(const Path& at, const std::string& bytes) {
    // `at` must not exist yet. Here it lies in the folder `write` has just made, so a file left
    // incomplete by an error is removed along with that folder.
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    size_t done = 0;
    while (done < bytes.size()) {
        // May take part of the bytes; `done` moves on by what was taken, and an interrupted call
        // is repeated from the same place.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category());
        }
        done += size_t(n);
    }
    // An error reported on closing counts as a failed write, which keeps the file from being moved
    // to the shelf.
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category());
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The words of a document or a PDF, trimmed, followed by one line feed.
void writeTextFile(const PictureInput& input, DropSource::Kind kind, const Path& at, const DropWorkers& workers) {
    const Path& file = fileOf(input);
    std::string words;
    if (kind == DropSource::Kind::document) {
        words = entry(workers.document.text)(file);
    } else if (kind == DropSource::Kind::pdf) {
        words = entry(workers.pdf.text)(file);
    } else {
        fail(Failure::Case::unreadable);
    }
    words = text::trimmed(words);
    // Checked after trimming, so a document of blank lines alone counts as having no words, and no
    // file is written.
    if (words.empty()) fail(Failure::Case::noWords);
    writeBytes(at, words + "\n");
}

// One output of one input at `at`, by the pair of choice and kind of input.
void make(const DropChoice& choice, const PictureInput& input, const Path& at, const DropWorkers& workers) {
    using Kind = DropSource::Kind;
    // Each conversion below checks this kind before it calls its worker, so a choice that does not
    // fit the input ends as `unreadable`. "nameInOrder" does not ask for the kind, as it copies
    // any item that has a file.
    const DropSource source = kindOf(input, workers);
    const Kind kind = source.kind;
    const std::string& name = choice.name;
    if (startsWith(name, "pages.")) {
        if (kind != Kind::pdf) fail(Failure::Case::unreadable);
        // A name can have the prefix and still carry no known format.
        const auto format = choice.pictureFormat();
        if (!format) fail(Failure::Case::unreadable);
        entry(workers.pdf.pages)(fileOf(input), *format, at);
    } else if (startsWith(name, "audio.")) {
        const auto format = choice.audioFormat();
        if (kind != Kind::audio || !format) fail(Failure::Case::unreadable);
        // M4A has a worker of its own, which "soundOnly" uses for videos as well; the other
        // formats share one that is told which to write.
        if (*format == AudioFormat::m4a) {
            entry(workers.media.m4a)(fileOf(input), at);
        } else {
            entry(workers.media.pcm)(fileOf(input), *format, at);
        }
    } else if (name == "textFile") {
        writeTextFile(input, kind, at, workers);
    } else if (name == "mp4" || name == "gif" || name == "soundOnly" || name == "noSound") {
        if (kind != Kind::video) fail(Failure::Case::unreadable);
        // The condition above admits four names, so the last arm can stand for "noSound" without a
        // test.
        const auto& work = name == "mp4"         ? workers.media.mp4
                           : name == "gif"       ? workers.media.gif
                           : name == "soundOnly" ? workers.media.m4a
                                                 : workers.media.withoutSound;
        entry(work)(fileOf(input), at);
    } else if (name == "documentPDF") {
        if (kind != Kind::document) fail(Failure::Case::unreadable);
        // This worker returns the bytes, so they are written here; the RTF worker below writes
        // `at` itself.
        writeBytes(at, entry(workers.document.pdfData)(fileOf(input)));
    } else if (name == "rtf") {
        if (kind != Kind::document) fail(Failure::Case::unreadable);
        entry(workers.document.rtf)(fileOf(input), at);
    } else if (name == "smaller") {
        if (kind == Kind::picture) {
            // Picture workers get the whole input, because a picture may be data without a file;
            // the others go through `fileOf`.
            entry(workers.picture.smaller)(input, at);
        } else if (kind == Kind::video) {
            entry(workers.media.smaller)(fileOf(input), at);
        } else if (kind == Kind::pdf) {
            entry(workers.pdf.smaller)(fileOf(input), at);
        } else {
            fail(Failure::Case::unreadable);
        }
    } else if (name == "cutOut" || name == "noLocation") {
        if (kind != Kind::picture) fail(Failure::Case::unreadable);
        entry(name == "cutOut" ? workers.picture.cutOut : workers.picture.withoutLocation)(input, at);
    } else if (name == "splitPages") {
        if (kind != Kind::pdf) fail(Failure::Case::unreadable);
        entry(workers.pdf.split)(fileOf(input), at);
    } else if (name == "nameInOrder") {
        // The shelf's own copy: folders whole, links kept as links, nothing replaced.
        if (const std::error_code error = copyNoReplace(fileOf(input), at)) throw std::system_error(error);
    } else {
        fail(Failure::Case::unreadable);
    }
}

DropWorkResult each(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                    const std::vector<std::string>& names, const Path& shelf, const DropWorkers& workers) {
    DropWorkResult result;
    result.choice = choice;
    // `names[i]` belongs to `inputs[i]`, and the loop stops at the end of the shorter list.
    for (size_t i = 0; i < inputs.size() && i < names.size(); ++i) {
        try {
            // Inside the `try`, so if it throws, that is recorded as this input's failure and the
            // loop goes on to the next.
            checkJob();
            write(shelf / names[i], [&](const Path& temporary) { make(choice, inputs[i], temporary, workers); });
            ++result.made;
        } catch (...) {
            // Held as a pointer because both `describe` and `reason` rethrow it to find out its
            // type.
            const std::exception_ptr error = std::current_exception();
            shelfLog().error("drop box: " + choice.name + " gave nothing: " + describe(error));
            result.failures.push_back({inputs[i].displayName(), reason(error)});
        }
    }
    return result;
}

// The picture copies, all inputs in this one job.
DropWorkResult pictures(const std::vector<PictureInput>& inputs, const DropChoice& choice, PictureFormat format,
                        const std::vector<std::string>& names, const Path& shelf, const DropWorkers& workers) {
    DropWorkResult result;
    result.choice = choice;
    for (size_t i = 0; i < inputs.size() && i < names.size(); ++i) {
        try {
            checkJob();
            // Unlike in `each`, the kind of the input is not looked up; the converter decides what
            // it can read.
            write(shelf / names[i],
                  [&](const Path& temporary) { entry(workers.picture.convert)(inputs[i], format, temporary); });
            ++result.made;
        } catch (...) {
            result.failures.push_back({inputs[i].displayName(), reason(std::current_exception())});
        }
    }
    return result;
}

// A PDF or a zip of every input, named after the first name; a failure is named after the output.
DropWorkResult joined(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                      const std::vector<std::string>& names, const Path& shelf, const DropWorkers& workers) {
    DropWorkResult result;
    result.choice = choice;
    // Without a name there is nothing to write; the result then has neither an output nor a
    // failure.
    if (names.empty()) return result;
    const auto& join = choice.name == "zip" ? workers.bundle.zip : workers.pdf.join;
    try {
        // One output for all inputs, so it is all or nothing: if the worker throws over a single
        // input, nothing reaches the shelf.
        write(shelf / names.front(), [&](const Path& temporary) { entry(join)(inputs, temporary); });
        result.made = 1;
    } catch (...) {
        result.failures.push_back({names.front(), reason(std::current_exception())});
    }
    return result;
}

// What is left once every input is read: the texts joined with a blank line; with no text and no
// failure, one failure for the first input with `nothing`.
DropWorkResult gathered(const DropChoice& choice, const std::vector<PictureInput>& inputs,
                        const std::vector<std::string>& texts, std::vector<DropFailure> failures,
                        const std::string& nothing) {
    DropWorkResult result;
    result.choice = choice;
    if (!texts.empty()) {
        std::string joined;
        // "A" and "B" become "A", a blank line and "B". Testing `joined` for the separator works
        // because the callers leave out empty texts.
        for (const std::string& text : texts) joined += (joined.empty() ? "" : "\n\n") + text;
        result.text = joined;
    } else if (failures.empty() && !inputs.empty()) {
        // The inputs were read but held nothing. When there are failures already, they explain the
        // missing text and this one is not added.
        failures.push_back({inputs.front().displayName(), nothing});
    }
    result.failures = std::move(failures);
    return result;
}

std::string wordsOf(const PictureInput& input, const DropWorkers& workers) {
    // Comes before the switch, so the branches below can use `input.file` without checking it.
    if (!input.file) return entry(workers.picture.text)(input);
    switch (kindOf(input, workers).kind) {
        case DropSource::Kind::document:
            return entry(workers.document.text)(*input.file);
        case DropSource::Kind::pdf:
            return entry(workers.pdf.text)(*input.file);
        case DropSource::Kind::picture:
            return entry(workers.picture.text)(input);
        default:
            // Sound and video have no words to copy here. `fail` does not return, so the function
            // cannot run off its end.
            fail(Failure::Case::unreadable);
    }
}

DropWorkResult copyText(const std::vector<PictureInput>& inputs, const DropWorkers& workers) {
    std::vector<std::string> texts;
    std::vector<DropFailure> failures;
    for (const PictureInput& input : inputs) {
        try {
            checkJob();
            std::string words = text::trimmed(wordsOf(input, workers));
            // An input without words is passed over quietly: one blank page among three documents
            // is no failure. `gathered` reports it if no input gave any text.
            if (!words.empty()) texts.push_back(std::move(words));
        } catch (...) {
            failures.push_back({input.displayName(), reason(std::current_exception())});
        }
    }
    return gathered(DropChoice{"copyText"}, inputs, texts, std::move(failures), DropWorkResult::noWords());
}

DropWorkResult writeOut(const std::vector<PictureInput>& inputs, const DropWorkers& workers) {
    std::vector<std::string> texts;
    std::vector<DropFailure> failures;
    for (const PictureInput& input : inputs) {
        try {
            checkJob();
            // Also guards the `*input.file` below: an input without a file counts as a picture and
            // is turned away here.
            if (kindOf(input, workers).kind != DropSource::Kind::audio) fail(Failure::Case::unreadable);
            std::string words = text::trimmed(entry(workers.media.writtenOut)(*input.file));
            if (!words.empty()) texts.push_back(std::move(words));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            shelfLog().error("drop box: write it out gave nothing: " + describe(error));
            failures.push_back({input.displayName(), reason(error)});
        }
    }
    return gathered(DropChoice{"writeItOut"}, inputs, texts, std::move(failures), DropWorkResult::noSpeech());
}

}  // namespace

DropWorkResult run(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                   const std::vector<std::string>& names, const Path& shelf, const DropWorkers& workers) {
    // The whole job runs on this thread; its workers ask this budget between their steps.
    const JobBudget budget;
    if (startsWith(choice.name, "picture.")) {
        // With a format that is not known the choice goes on to `each`, where `make` matches no
        // name and reports every input as `unreadable`.
        if (const auto format = choice.pictureFormat()) return pictures(inputs, choice, *format, names, shelf, workers);
    }
    if (choice.name == "onePDF" || choice.name == "zip") return joined(inputs, choice, names, shelf, workers);
    if (choice.name == "copyText") return copyText(inputs, workers);
    if (choice.name == "writeItOut") return writeOut(inputs, workers);
    return each(inputs, choice, names, shelf, workers);
}

void write(const Path& to, const std::function<void(const Path& temporary)>& body) {
    // Made beside the target, in the same folder, so the final move normally stays within one file
    // system and needs no copying.
    std::string pattern = (to.parent_path() / ".corvane-work-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category());
    const Path folder(pattern);
    // Removes the folder on every way out, including when `body` or the move fails; after a
    // successful move just the emptied folder is left to remove.
    struct Removal {
        Path folder;
        ~Removal() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removal{folder};
    // Keeps the final name, so a worker that goes by the extension sees the right one.
    const Path temporary = folder / to.filename();
    body(temporary);
    // The target may have been taken since the names were chosen. The move then gives an error
    // instead of replacing it, and the new output is discarded with the folder.
    if (const std::error_code error = moveNoReplace(temporary, to)) throw std::system_error(error);
}

// The sentence shown for a failure. A `Failure` brings its own; for other errors the detail goes
// to the log and the caller gets a plain wording.
std::string reason(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        // This handler stands before the general one, which would otherwise take a `Failure`
        // derived from `std::exception` and lose its sentence.
        return failure.sentence();
    } catch (const std::exception& other) {
        shelfLog().error("drop box: " + describe(error));
        return PlainProblem::file(other);
    } catch (...) {
        shelfLog().error("drop box: " + describe(error));
        return PlainProblem::fallback();
    }
}

}  // namespace corvane::DropWork
