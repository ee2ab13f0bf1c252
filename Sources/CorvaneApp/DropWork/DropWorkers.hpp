#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "Island/DropReader.hpp"
#include "Shelf/PictureCopies.hpp"

namespace corvane {

// The entry points the drop box's work reaches, one table for the whole application: each writes
// exactly at the path it is given (a file, or for the page splitters a folder it makes there) and
// throws on failure, a `DropWork::Failure` for what it finds itself. An empty entry is work this
// build cannot do: the runner fails that input as unreadable.
struct DropWorkers {
    using Path = std::filesystem::path;
    using Inputs = std::vector<PictureInput>;

    // What each dropped file is.
    DropReader::Readable readable;

    struct PDF {
        std::function<void(const Path& pdf, PictureFormat format, const Path& into)> pages;
        std::function<std::string(const Path& pdf)> text;
        std::function<void(const Inputs& inputs, const Path& at)> join;
        std::function<void(const Path& pdf, const Path& at)> smaller;
        std::function<void(const Path& pdf, const Path& into)> split;
    } pdf;

    struct Media {
        std::function<void(const Path& file, const Path& at)> m4a;
        std::function<void(const Path& file, AudioFormat format, const Path& at)> pcm;
        std::function<void(const Path& video, const Path& at)> mp4;
        std::function<void(const Path& video, const Path& at)> gif;
        std::function<void(const Path& video, const Path& at)> smaller;
        std::function<void(const Path& video, const Path& at)> withoutSound;
        // The words said in a recording.
        std::function<std::string(const Path& recording)> writtenOut;
    } media;

    struct Document {
        // The document's words as UTF-8 text.
        std::function<std::string(const Path& document)> text;
        // The bytes of a PDF of the document.
        std::function<std::string(const Path& document)> pdfData;
        std::function<void(const Path& document, const Path& at)> rtf;
    } document;

    struct Bundle {
        std::function<void(const Inputs& inputs, const Path& at)> zip;
    } bundle;

    struct Picture {
        std::function<void(const PictureInput& input, const Path& at)> smaller;
        std::function<void(const PictureInput& input, const Path& at)> cutOut;
        std::function<void(const PictureInput& input, const Path& at)> withoutLocation;
        // The words recognised in the picture.
        std::function<std::string(const PictureInput& input)> text;
        // A copy in another picture format.
        std::function<void(const PictureInput& input, PictureFormat format, const Path& at)> convert;
    } picture;
};

}  // namespace corvane
