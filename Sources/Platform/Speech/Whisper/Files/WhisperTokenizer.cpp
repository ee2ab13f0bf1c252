/*
 * Reads a byte-level BPE tokenizer from a model's files and converts between text and token ids.
 * Both file layouts end in fromVocabulary: tokenizer.json is rewritten as the three texts of the
 * older layout first. Vocabulary entries are turned from their printable spelling back into raw
 * bytes on loading, so encoding and decoding work on bytes alone. Encoding splits text into pieces
 * and merges each piece's bytes by rank; decoding joins the tokens' bytes. Special tokens are kept
 * in a table of their own, which encoding does not consult. The static builders fill the tables,
 * and the const methods only read them.
 */
#include "Platform/Speech/Whisper/Files/WhisperTokenizer.hpp"

#include <array>
#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"

namespace corvane {

namespace {

// GPT-2's map of the 256 bytes to printable code points: printable Latin-1 bytes stand for
// themselves, the others are moved past U+00FF in byte order.
struct ByteMap {
    std::array<char32_t, 256> toCodePoint{};
    std::unordered_map<char32_t, unsigned char> toByte;
    ByteMap() {
        int next = 256;
        for (int byte = 0; byte < 256; ++byte) {
            const bool kept = (byte >= '!' && byte <= '~') || (byte >= 0xA1 && byte <= 0xAC) || (byte >= 0xAE);
            // `next` moves on only for bytes that are not kept. All of 0 to 32 are moved, so the
            // space, byte 32, becomes 256 + 32 = 288, U+0120, the "Ġ" that starts many vocabulary
            // entries. Changing the kept ranges would shift every moved byte after them.
            toCodePoint[static_cast<std::size_t>(byte)] = static_cast<char32_t>(kept ? byte : next++);
            toByte.emplace(toCodePoint[static_cast<std::size_t>(byte)], static_cast<unsigned char>(byte));
        }
    }
};

const ByteMap& byteMap() {
    // Built on the first call and shared from then on; C++ makes the initialisation of a local
    // static thread-safe.
    static const ByteMap map;
    return map;
}

// The bytes a vocabulary entry stands for, or nothing when it holds a character outside the map.
std::optional<std::string> unmapped(std::string_view written) {
    std::string bytes;
    std::size_t i = 0;
    while (i < written.size()) {
        // Decodes UTF-8 by hand. "Ġ" is the bytes C4 A0: the lead gives 4, and 4 << 6 | 0x20 is
        // 0x120, which maps back to the space. Leads of four-byte characters and stray
        // continuation bytes are refused, which loses nothing, as the map ends far below U+FFFF.
        const auto lead = static_cast<unsigned char>(written[i]);
        char32_t code = 0;
        std::size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
        } else {
            return std::nullopt;
        }
        // Has to come before the loop below, which would otherwise read past the end of an entry
        // cut off inside a character.
        if (i + length > written.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(written[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // A raw space is refused here, because the map knows it only as U+0120. That leaves the
        // plain space free to part the two tokens of a merge line.
        const auto found = byteMap().toByte.find(code);
        if (found == byteMap().toByte.end()) return std::nullopt;
        bytes.push_back(static_cast<char>(found->second));
        i += length;
    }
    return bytes;
}

// Rethrows the library's error as WhisperFileError, the type whisperFolderProblem catches; `file`
// only names the source in the message.
nlohmann::json parseJson(std::string_view text, const std::string& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw WhisperFileError(file + ": not JSON (" + error.what() + ")");
    }
}

std::string readWhole(const std::filesystem::path& path) { return readModelTextFile(path); }

enum class CharClass { letter, number, space, other };

// ASCII is classed exactly; every other character counts as a letter, which keeps words in
// scripts outside ASCII whole.
CharClass classOf(unsigned char byte) {
    // Every byte of a UTF-8 character outside ASCII is 0x80 or above, so its bytes share one class
    // and a split never falls inside it.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80) return CharClass::letter;
    if (byte >= '0' && byte <= '9') return CharClass::number;
    if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v')
        return CharClass::space;
    return CharClass::other;
}

// GPT-2's split of text into pieces: contractions, an optional space with a run of letters, of
// digits or of other signs, and runs of spaces (the last space of a run joins the word after it).
std::vector<std::string_view> splitPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Each round takes one piece from position i and moves past it, so the pieces put together
    // give the text back. "it's  two" with two spaces becomes "it", "'s", " " and " two".
    while (i < text.size()) {
        if (text[i] == '\'') {
            bool matched = false;
            // Only these lower-case endings count, and what follows them is not looked at:
            // "'small" gives "'s" and "mall". An apostrophe that matches none falls through to the
            // run of other signs. One at the very end of the text is fine, since substr at the
            // size yields an empty view.
            for (const std::string_view ending : {"re", "ve", "ll", "s", "t", "m", "d"}) {
                if (text.substr(i + 1, ending.size()) == ending) {
                    pieces.push_back(text.substr(i, ending.size() + 1));
                    i += ending.size() + 1;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        std::size_t start = i;
        std::size_t k = i;
        // `start` stays on the space while k moves to the sign after it, so the piece keeps its
        // leading space but is classed by what follows. A space before another space, or at the
        // end of the text, is left to the branch for runs of spaces.
        if (text[k] == ' ' && k + 1 < text.size() && classOf(at(k + 1)) != CharClass::space) ++k;
        const CharClass kind = classOf(at(k));
        if (kind == CharClass::space) {
            std::size_t end = k;
            while (end < text.size() && classOf(at(end)) == CharClass::space) ++end;
            // A run of spaces before a word leaves its last space to the word.
            if (end < text.size() && end - start > 1 && text[end - 1] == ' ') --end;
            pieces.push_back(text.substr(start, end - start));
            i = end;
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && classOf(at(end)) == kind) ++end;
        if (end == k) ++end;
        pieces.push_back(text.substr(start, end - start));
        i = end;
    }
    return pieces;
}

}  // namespace

// A token is filed by text in one of two tables, and by id in both byId_ and special_. When a text
// repeats, the later id wins among special tokens and the first among ordinary ones; when an id
// repeats, the later text and flag win. The move into byId_ must follow the lookups by text, which
// still need the string.
void WhisperTokenizer::add(std::string token, int id, bool isSpecial) {
    if (isSpecial) {
        specialToId_[token] = id;
    } else {
        bytesToId_.emplace(token, id);
    }
    byId_[id] = std::move(token);
    special_[id] = isSpecial;
}

// `added` and `merges` may be empty, which skips them. The added tokens come after the vocabulary,
// so one that reuses an id replaces that id's text and makes it special.
WhisperTokenizer WhisperTokenizer::fromVocabulary(std::string_view vocab, std::string_view added,
                                                  std::string_view merges) {
    WhisperTokenizer tokenizer;
    const auto entries = parseJson(vocab, "vocab.json");
    if (!entries.is_object() || entries.empty()) throw WhisperFileError("vocab.json: not an object of tokens");
    for (const auto& [written, id] : entries.items()) {
        if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > INT_MAX)
            throw WhisperFileError("vocab.json: \"" + written + "\" has no token id");
        // Special tokens sit in the vocabulary too, written as they read.
        const bool isSpecial =
            written.size() > 4 && written.compare(0, 2, "<|") == 0 && written.compare(written.size() - 2, 2, "|>") == 0;
        // Special tokens skip the byte map and keep their text as written. The size test above
        // asks for at least one character between the marks, so "<||>" counts as an ordinary
        // entry.
        auto bytes = isSpecial ? std::optional<std::string>(written) : unmapped(written);
        if (!bytes) throw WhisperFileError("vocab.json: \"" + written + "\" is not written in byte characters");
        tokenizer.add(std::move(*bytes), id.get<int>(), isSpecial);
    }
    if (!added.empty()) {
        const auto extra = parseJson(added, "added_tokens.json");
        if (!extra.is_object()) throw WhisperFileError("added_tokens.json: not an object of tokens");
        for (const auto& [written, id] : extra.items()) {
            if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > INT_MAX)
                throw WhisperFileError("added_tokens.json: \"" + written + "\" has no token id");
            tokenizer.add(written, id.get<int>(), true);
        }
    }
    std::size_t start = 0;
    int rank = 0;
    while (start < merges.size()) {
        std::size_t end = merges.find('\n', start);
        if (end == std::string_view::npos) end = merges.size();
        std::string_view line = merges.substr(start, end - start);
        // May end up one past the text when the last line has no newline; the loop's test covers
        // that. Dropping the '\r' below accepts files with Windows line endings.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.starts_with("#version")) continue;
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos || line.find(' ', space + 1) != std::string_view::npos)
            throw WhisperFileError("merges.txt: a line is not two tokens");
        const auto left = unmapped(line.substr(0, space));
        const auto right = unmapped(line.substr(space + 1));
        if (!left || !right) throw WhisperFileError("merges.txt: a merge is not written in byte characters");
        // The line number, without blank and version lines, is the merge's rank, and a lower rank
        // merges earlier. The key is the two tokens' raw bytes with a space between, the form
        // encodePiece builds for its lookup; the two must stay alike. A repeated merge keeps its
        // first rank.
        tokenizer.mergeRank_.emplace(*left + ' ' + *right, rank++);
    }
    return tokenizer;
}

// Rebuilds the texts of the older layout and hands them on, so that both layouts get the same
// checks and tables. A merge may be written as one string, "a b", or as a pair, ["a", "b"]; both
// become the line "a b".
WhisperTokenizer WhisperTokenizer::fromTokenizerJson(std::string_view json) {
    const auto root = parseJson(json, "tokenizer.json");
    // On JSON that is not an object, find returns end(), so looking before the type is tested does
    // no harm.
    const auto model = root.find("model");
    if (!root.is_object() || model == root.end() || !model->is_object() || !model->contains("vocab"))
        throw WhisperFileError("tokenizer.json: no model vocabulary");
    std::string merges;
    if (const auto list = model->find("merges"); list != model->end() && list->is_array()) {
        for (const auto& merge : *list) {
            if (merge.is_string()) {
                merges += merge.get<std::string>();
            } else if (merge.is_array() && merge.size() == 2 && merge[0].is_string() && merge[1].is_string()) {
                merges += merge[0].get<std::string>() + ' ' + merge[1].get<std::string>();
            } else {
                throw WhisperFileError("tokenizer.json: a merge is not two tokens");
            }
            merges += '\n';
        }
    }
    nlohmann::json added = nlohmann::json::object();
    if (const auto list = root.find("added_tokens"); list != root.end() && list->is_array()) {
        for (const auto& token : *list) {
            if (!token.is_object() || !token.contains("id") || !token.contains("content") ||
                !token["content"].is_string())
                throw WhisperFileError("tokenizer.json: an added token has no id or content");
            // The id is passed on unchecked; fromVocabulary tests its type and range.
            added[token["content"].get<std::string>()] = token["id"];
        }
    }
    return fromVocabulary((*model)["vocab"].dump(), added.dump(), merges);
}

WhisperTokenizer WhisperTokenizer::load(const std::filesystem::path& folder) {
    // A name that is there but not a regular file (a FIFO, a folder) is refused by the reader, not
    // passed over: a tokenizer without its merges would read every word wrong.
    const auto there = [&](const char* name) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(folder / name, error)) ||
               std::filesystem::exists(folder / name, error);
    };
    // vocab.json decides the layout: when it is there, tokenizer.json is not looked at. The two
    // files beside it are optional, and an absent one is passed on as an empty text.
    if (there("vocab.json")) {
        const auto added = there("added_tokens.json") ? readWhole(folder / "added_tokens.json") : std::string();
        const auto merges = there("merges.txt") ? readWhole(folder / "merges.txt") : std::string();
        return fromVocabulary(readWhole(folder / "vocab.json"), added, merges);
    }
    if (there("tokenizer.json")) return fromTokenizerJson(readWhole(folder / "tokenizer.json"));
    throw WhisperFileError("the model has neither vocab.json nor tokenizer.json");
}

// Empty for an unknown id. A token may hold only part of a UTF-8 character, so its bytes need not
// be valid text by themselves.
std::string WhisperTokenizer::bytes(int id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? std::string() : found->second;
}

bool WhisperTokenizer::special(int id) const {
    const auto found = special_.find(id);
    return found != special_.end() && found->second;
}

// Special tokens and unknown ids add nothing. The bytes are joined before anyone reads them as
// text, which makes whole again a character split over two tokens.
std::string WhisperTokenizer::decode(const std::vector<int>& ids) const {
    std::string text;
    for (const int id : ids)
        if (!special(id)) text += bytes(id);
    return text;
}

// Special tokens are looked up first, so they win over an ordinary token of the same text. An
// ordinary token is asked for by its raw bytes: " the" with a real space, not "Ġthe".
std::optional<int> WhisperTokenizer::id(std::string_view token) const {
    const std::string key(token);
    if (const auto found = specialToId_.find(key); found != specialToId_.end()) return found->second;
    if (const auto found = bytesToId_.find(key); found != bytesToId_.end()) return found->second;
    return std::nullopt;
}

// With the merges "l o" at rank 0 and "lo w" at rank 1, "low" starts as l, o, w, becomes lo, w and
// then low, one token. Each round makes one merge and shortens the list by one, so the loop ends
// after at most one round fewer than the piece has bytes.
std::vector<int> WhisperTokenizer::encodePiece(std::string_view piece) const {
    std::vector<std::string> parts;
    for (const char byte : piece) parts.emplace_back(1, byte);
    // Merge the adjacent pair of lowest rank until no pair has one.
    while (parts.size() > 1) {
        int best = INT_MAX;
        std::size_t at = 0;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const auto found = mergeRank_.find(parts[i] + ' ' + parts[i + 1]);
            // The strict comparison gives the leftmost pair the merge when the same pair occurs
            // more than once.
            if (found != mergeRank_.end() && found->second < best) {
                best = found->second;
                at = i;
            }
        }
        if (best == INT_MAX) break;
        parts[at] += parts[at + 1];
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    }
    std::vector<int> ids;
    for (const auto& part : parts) {
        // Only ordinary tokens are searched, so text that spells out "<|en|>" is encoded as plain
        // characters and not as the language token.
        if (const auto found = bytesToId_.find(part); found != bytesToId_.end()) {
            ids.push_back(found->second);
        } else {
            // Every single byte is a token of a byte-level vocabulary; a part without one is spelt
            // out byte by byte.
            for (const char byte : part)
                if (const auto single = bytesToId_.find(std::string(1, byte)); single != bytesToId_.end())
                    ids.push_back(single->second);
        }
    }
    return ids;
}

std::vector<int> WhisperTokenizer::encode(std::string_view text) const {
    std::vector<int> ids;
    // Pieces are encoded one by one, so no merge reaches across the border of two pieces. Empty
    // text has no pieces and gives no ids.
    for (const auto piece : splitPieces(text)) {
        const auto pieceIds = encodePiece(piece);
        ids.insert(ids.end(), pieceIds.begin(), pieceIds.end());
    }
    return ids;
}

}  // namespace corvane
