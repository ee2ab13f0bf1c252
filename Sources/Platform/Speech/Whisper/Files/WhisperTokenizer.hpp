#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// Whisper's byte-level BPE tokenizer: each token is a run of bytes, written in the vocabulary
// through GPT-2's map of bytes to printable characters; special tokens ("<|en|>", "<|0.00|>") are
// the added tokens, written as they read.
class WhisperTokenizer {
public:
    // From `vocab.json` with `added_tokens.json` and `merges.txt` when they are there, else from
    // `tokenizer.json`. Throws WhisperFileError when neither makes a vocabulary.
    static WhisperTokenizer load(const std::filesystem::path& folder);
    // From the files' texts: `vocab` and `added` are JSON objects of token → id, `merges` the lines
    // of merges.txt (may be empty: encoding then keeps single bytes).
    static WhisperTokenizer fromVocabulary(std::string_view vocab, std::string_view added, std::string_view merges);
    // From the text of `tokenizer.json`.
    static WhisperTokenizer fromTokenizerJson(std::string_view json);

    // The bytes of a token; empty for an unknown id. A special token reads as its name.
    std::string bytes(int id) const;
    bool special(int id) const;
    // The bytes of ordinary tokens one after the other; special tokens are left out.
    std::string decode(const std::vector<int>& ids) const;
    // The id of a token written as it reads ("<|en|>", "<|startofprev|>"), if any.
    std::optional<int> id(std::string_view token) const;
    // Text into tokens (GPT-2's split into words, numbers, punctuation and spaces, then the merges).
    std::vector<int> encode(std::string_view text) const;
    std::size_t size() const { return byId_.size(); }

private:
    void add(std::string token, int id, bool isSpecial);
    std::vector<int> encodePiece(std::string_view piece) const;

    std::unordered_map<int, std::string> byId_;       // id → bytes
    std::unordered_map<std::string, int> bytesToId_;  // bytes of an ordinary token → id
    std::unordered_map<std::string, int> specialToId_;
    std::unordered_map<std::string, int> mergeRank_;  // "left right" in bytes → its rank
    std::unordered_map<int, bool> special_;
};

}  // namespace corvane
