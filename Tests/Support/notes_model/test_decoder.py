"""The decoder over a scripted source instead of a model: a tiny vocabulary and a table of scores by
what was read last, so that each case says what the "model" prefers and checks what is written."""
import json
import math
import random
import unittest

from notes_model import decoder

EOS = "</s>"
# Whole words and pieces first, then every printable character, so that any text the decoder writes
# itself can be read back.
WORDS = ["hello", " world", " there", "bye", "zzz", "la", '"no', '"yes', "true", "false", "end\",", " ", "\n",
         "12", "3x", "\\n", "]"]


class ScriptedSource:
    """Scores each next token by the longest entry of `table` that the text read so far ends with
    (every token not named scores 0): [(ending, {piece: score})], the piece EOS for the end."""

    def __init__(self, table):
        self.vocabulary = WORDS + [chr(c) for c in range(32, 127) if chr(c) not in WORDS] + [EOS]
        self.eos = {len(self.vocabulary) - 1}
        self.size = len(self.vocabulary)
        self.table = table
        self.seen = ""
        self.reads = 0

    def piece(self, token):
        return self.vocabulary[token]

    def encode(self, text):
        ids = []
        while text:
            word = max((w for w in self.vocabulary[:-1] if text.startswith(w)), key=len)
            ids.append(self.vocabulary.index(word))
            text = text[len(word):]
        return ids

    def read(self, ids):
        self.reads += 1
        self.seen += "".join(self.vocabulary[token] for token in ids)

    def scores(self):
        endings = [entry for entry in self.table if self.seen.endswith(entry[0])]
        named = max(endings, key=lambda entry: len(entry[0]))[1] if endings else {}
        return [named.get(piece, 0.0) for piece in self.vocabulary]

    def ranked(self, count):
        scores = self.scores()
        return sorted(range(self.size), key=lambda token: (-scores[token], token))[:count]

    def best(self):
        return self.ranked(1)[0]

    def sampler(self, seed):
        chance = random.Random(seed)

        def draw(count, temperature):
            scores = self.scores()
            top = self.ranked(count)
            highest = max(scores[token] for token in top)
            weights = [math.exp((scores[token] - highest) / temperature) for token in top]
            return chance.choices(top, weights)[0]

        return draw


def answer(table, max_tokens=100, schema=None, sampling=None):
    source = ScriptedSource(table)
    return decoder.decode(source, source.encode("Q:"), max_tokens, schema, sampling=sampling), source


# The model's wish at the answer's start, whatever the schema: garbage that the schema never lets in.
GARBAGE = ("Q:", {"zzz": 9})


class FreeText(unittest.TestCase):
    CASES = [
        # name, table, max_tokens, text, finish, tokens
        ("the likeliest token each time, to the end", [
            ("Q:", {"bye": 3, "hello": 5}), ("hello", {" world": 4, " there": 2}), (" world", {EOS: 1})],
         100, "hello world", "stop", 2),
        ("an answer cut at max_tokens", [("Q:", {"la": 1}), ("la", {"la": 1})], 3, "lalala", "length", 3),
        ("the end at once", [("Q:", {EOS: 1})], 100, "", "stop", 0),
    ]

    def test_greedy(self):
        for name, table, max_tokens, text, finish, tokens in self.CASES:
            with self.subTest(name):
                written, _ = answer(table, max_tokens)
                self.assertEqual(written.text, text)
                self.assertEqual(written.finish, finish)
                self.assertEqual(written.produced, tokens)
                self.assertEqual(written.prompt_tokens, 2)

    def test_streamed_pieces_make_the_text(self):
        pieces = []
        source = ScriptedSource(self.CASES[0][1])
        written = decoder.decode(source, source.encode("Q:"), 100, sink=pieces.append)
        self.assertEqual(pieces, ["hello", " world"])
        self.assertEqual("".join(pieces), written.text)

    def test_what_is_chosen_is_read_before_the_next_choice(self):
        written, source = answer(self.CASES[0][1])
        # The prompt, then each chosen token: one read a choice.
        self.assertEqual(source.seen, "Q:hello world")
        self.assertEqual(source.reads, 3)


class Sampled(unittest.TestCase):
    # Three words near alike and the rest far below: top_k 3 keeps to the three.
    TABLE = [("", {"hello": 2.0, "bye": 1.9, "la": 1.8, "zzz": -50})]

    def sample(self, seed, top_k=3, temperature=1.0, max_tokens=12):
        written, _ = answer(self.TABLE, max_tokens,
                            sampling={"temperature": temperature, "top_k": top_k, "seed": seed})
        return written

    def test_the_same_seed_gives_the_same_answer(self):
        for seed in (0, 7, 57):
            with self.subTest(seed=seed):
                self.assertEqual(self.sample(seed).text, self.sample(seed).text)

    def test_seeds_differ_and_keep_to_the_top_k(self):
        answers = {self.sample(seed).text for seed in range(10)}
        self.assertGreater(len(answers), 1)
        for text in answers:
            self.assertEqual(text.replace("hello", "").replace("bye", "").replace("la", ""), "")

    def test_top_k_of_one_and_a_temperature_of_zero_are_greedy(self):
        self.assertEqual(self.sample(3, top_k=1).text, "hello" * 12)
        written, _ = answer(self.TABLE, 12, sampling={"temperature": 0, "top_k": 40, "seed": 3})
        self.assertEqual(written.text, "hello" * 12)

    def test_a_top_k_past_the_vocabulary_is_the_vocabulary(self):
        self.assertEqual(self.sample(5, top_k=10 ** 6, temperature=1e-3).text, "hello" * 12)


class HeldToASchema(unittest.TestCase):
    CASES = [
        # name, schema, table, max_tokens, text
        ("keys and punctuation are written whatever the model wants",
         {"type": "object", "properties": {"a": {"type": "string"}, "b": {"type": "string"}}},
         [GARBAGE, ('"a": "', {"la": 2}), ('la', {'"': 3}), ('"b": "', {'"': 1})],
         100, '{"a": "la", "b": ""}'),
        ("the model picks the enum value, not the first listed",
         {"type": "object", "properties": {"answer": {"enum": ["yes", "no"]}}},
         [GARBAGE, ('"answer": ', {'"no': 5, '"yes': 2, '"': 1})],
         100, '{"answer": "no"}'),
        ("no likely piece that fits an option gives the first",
         {"enum": ["yes", "no"]}, [("Q:", {'"no': -1, '"yes': -1, '"': -1})], 100, '"yes"'),
        ("the model picks the boolean",
         {"type": "object", "properties": {"ok": {"type": "boolean"}}},
         [GARBAGE, ('"ok": ', {"false": 4, "true": 3})],
         100, '{"ok": false}'),
        ("the model ends the array after one item",
         {"type": "object", "properties": {"items": {"type": "array", "items": {"type": "string"}}}},
         [GARBAGE, ('"items": [', {'"': 4}), ('["', {"la": 3}), ('["la', {'"': 3}), ('"la"', {"]": 5, ",": 4})],
         100, '{"items": ["la"]}'),
        ("the model goes on to a second item, then ends",
         {"type": "array", "items": {"type": "string"}},
         [("Q:[", {'"': 4}), ('["', {"la": 3}), ('"la', {'"': 3}), ('["la"', {",": 5, "]": 1}),
          (', "', {"bye": 3}), ("bye", {'"': 3}), ('"bye"', {"]": 5})],
         100, '["la", "bye"]'),
        ("an array ends at maxItems whatever the model wants",
         {"type": "array", "items": {"type": "boolean"}, "maxItems": 2},
         [("", {"true": 4, ",": 5})], 100, "[true, true]"),
        ("an array holds minItems whatever the model wants",
         {"type": "array", "items": {"enum": ["no", "yes"]}, "minItems": 1},
         [("Q:[", {"]": 5, '"yes': 1}), ('"yes"', {"]": 5})], 100, '["yes"]'),
        ("an array of objects starts an item on a brace",
         {"type": "array", "items": {"type": "object", "properties": {}}},
         [("Q:[", {"{": 4}), ("{}", {"]": 4})], 100, "[{}]"),
        ("an array whose item the model does not start is empty",
         {"type": "array", "items": {"type": "object"}}, [("Q:[", {"zzz": 4, "]": 1})], 100, "[]"),
        ("the end of the answer ends an array",
         {"type": "array", "items": {"type": "string"}}, [("Q:[", {EOS: 4})], 100, "[]"),
        ("a blank the model lays out goes in, and it is asked again",
         {"type": "array", "items": {"type": "string"}},
         [("Q:[", {"\n": 4}), ("[\n", {'"': 4}), ('\n"', {"la": 3}), ('"la', {'"': 3}), ('la"', {"]": 4})],
         100, '[\n"la"]'),
        ("a quote inside a piece closes the string after the text before it",
         {"type": "string"}, [('Q:"', {"end\",": 4})], 100, '"end"'),
        ("a piece with an escape or a control character is passed over",
         {"type": "string"}, [('Q:"', {"\\n": 5, "\n": 4, "la": 3}), ('"la', {'"': 9})], 100, '"la"'),
        ("a string the model never closes is closed past its tokens",
         {"type": "string"}, [('"', {"la": 3}), ("la", {"la": 3})], 1000, '"' + "la" * decoder.STRING_TOKENS + '"'),
        ("a string is closed when the answer's tokens are spent",
         {"type": "object", "properties": {"a": {"type": "string"}, "b": {"type": "boolean"}}},
         [GARBAGE, ('"', {"la": 3}), ("la", {"la": 3}), ('"b": ', {"true": 2})], 4,
         '{"a": "lalalala", "b": true}'),
        ("the model writes a number's digits",
         {"type": "integer"}, [("Q:", {"12": 4}), ("12", {"3x": 4})], 100, "12"),
        ("a number the model does not start is 0",
         {"type": "number"}, [("Q:", {"la": 4})], 100, "0"),
        ("a type the decoder does not know is null", {"type": "null"}, [GARBAGE], 100, "null"),
    ]

    def test_cases(self):
        for name, schema, table, max_tokens, text in self.CASES:
            with self.subTest(name):
                written, source = answer(table, max_tokens, schema)
                self.assertEqual(written.text, text)
                json.loads(written.text)
                # The model has read the prompt and what was written before its last choice, the
                # server's parts as well as its own.
                self.assertTrue(("Q:" + written.text).startswith(source.seen))


if __name__ == "__main__":
    unittest.main()
