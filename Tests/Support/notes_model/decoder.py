"""One answer, token by token, from a source of next-token scores: free text, greedy or sampled with a
seed, or JSON held to a schema, as llama.cpp's server holds it: the decoder writes the keys and the
punctuation, and the model chooses the words, when an array ends and which enum value or boolean
comes.

The source is whatever reads tokens and scores the next one; it needs no model library here. It has:
    eos                  the ids that end an answer
    size                 how many tokens it knows
    piece(token)         a token's text
    encode(text)         the ids of a text the decoder writes itself
    read(ids)            reads these tokens after all it has read; the next choice is made after them
    ranked(count)        the `count` likeliest next tokens, the likeliest first
    best()               the likeliest next token
    sampler(seed)        a draw: called with (count, temperature), it picks one of the `count`
                         likeliest next tokens by their weights at that temperature; the same seed
                         draws the same tokens
"""
import json

# Long prompts and answers of a small model: past this many tokens of answer a string is closed.
STRING_TOKENS = 80
# How many of the likeliest tokens are tried for one that fits the schema.
CANDIDATES = 64


def decode(source, prompt, max_tokens, schema=None, sink=None, sampling=None):
    """The answer to a prompt (its token ids): a Decoder that has written it."""
    decoder = Decoder(source, prompt, max_tokens, sink)
    if schema is None:
        decoder.free(sampling)
    else:
        decoder.value(schema)
    return decoder


class Decoder:
    """One answer, token by token, over what the source has read so far."""

    def __init__(self, source, prompt, max_tokens, sink=None):
        self.source = source
        # Called with each piece of text as it is added, for a streamed answer.
        self.sink = sink
        self.text = ""
        self.prompt_tokens = len(prompt)
        self.produced = 0
        self.budget = max(1, max_tokens)
        self.finish = "stop"
        # Tokens written or chosen but not read by the model yet: read together when the next
        # choice is made, one pass of the model for all of them.
        self.pending = list(prompt)

    def write(self, text):
        """Text the schema fixes: read by the model as if it had written it."""
        self.text += text
        self.pending += self.source.encode(text)
        if self.sink:
            self.sink(text)

    def catch_up(self):
        if self.pending:
            self.source.read(self.pending)
            self.pending = []

    def likeliest(self):
        self.catch_up()
        return self.source.ranked(CANDIDATES)

    def spent(self):
        return self.produced >= self.budget

    def take(self, token):
        self.produced += 1
        self.text += self.source.piece(token)
        self.pending.append(token)
        if self.sink:
            self.sink(self.source.piece(token))

    def free(self, sampling=None):
        """An answer in free text: greedy, or sampled as the request's temperature, top_k and seed say
        (the same seed gives the same answer)."""
        draw = None
        if sampling and sampling["temperature"] > 0:
            draw = self.source.sampler(sampling["seed"])
        while not self.spent():
            self.catch_up()
            if draw is None:
                token = self.source.best()
            else:
                token = draw(max(1, min(sampling["top_k"], self.source.size)), sampling["temperature"])
            if token in self.source.eos:
                return
            self.take(token)
        self.finish = "length"

    # --- answers held to a JSON schema

    def value(self, schema):
        kind = schema.get("type")
        if "enum" in schema:
            return self.choice([json.dumps(option) for option in schema["enum"]])
        if kind == "object":
            return self.object(schema)
        if kind == "array":
            return self.array(schema)
        if kind == "string":
            return self.string()
        if kind == "boolean":
            return self.choice(["true", "false"])
        if kind in ("integer", "number"):
            return self.number()
        return self.write("null")

    def object(self, schema):
        properties = schema.get("properties", {})
        self.write("{")
        for index, (name, property) in enumerate(properties.items()):
            self.write(("" if index == 0 else ", ") + json.dumps(name) + ": ")
            self.value(property)
        self.write("}")

    def array(self, schema):
        items = schema.get("items", {})
        most = schema.get("maxItems", 1 << 30)
        least = min(schema.get("minItems", 0), most)
        opener = "{" if items.get("type") == "object" else '"' if items.get("type") == "string" else None
        self.write("[")
        count = 0
        while count < most and not self.spent():
            # The model says whether another item comes: the closing bracket, or the item's start;
            # until minItems are written, another always comes.
            if count >= least and self.first_of(["]", "," if count else opener]) == 0:
                break
            if count:
                self.write(", ")
            self.value(items)
            count += 1
        self.write("]")

    def first_of(self, starts):
        """Which of the given beginnings the likeliest fitting token starts with (its index); a
        beginning of None stands for any token but the others."""
        for _ in range(4):
            for token in self.likeliest():
                if token in self.source.eos:
                    return 0
                whole = self.source.piece(token)
                piece = whole.lstrip()
                if not piece:
                    # The model lays its JSON out first: the blank goes in, and it is asked again.
                    if whole and whole.isspace() and not self.spent():
                        self.take(token)
                        break
                    continue
                for index, start in enumerate(starts):
                    if start is not None and piece.startswith(start):
                        return index
                if None in starts:
                    return starts.index(None)
                continue
            else:
                return 0
        return 0

    def choice(self, options):
        for token in self.likeliest():
            piece = self.source.piece(token).lstrip()
            if not piece:
                continue
            for option in options:
                if option.startswith(piece) or piece.startswith(option):
                    return self.write(option)
        return self.write(options[0])

    def number(self):
        digits = ""
        while len(digits) < 12 and not self.spent():
            token = self.likeliest()[0]
            piece = self.source.piece(token).strip()
            if not piece.isdigit():
                break
            digits += piece
            self.take(token)
        if not digits:
            self.write("0")

    def string(self):
        self.write('"')
        used = 0
        while used < STRING_TOKENS and not self.spent():
            chosen = None
            for token in self.likeliest():
                if token in self.source.eos:
                    chosen = ("end", "")
                    break
                piece = self.source.piece(token)
                if '"' in piece:
                    before = piece.split('"', 1)[0]
                    if "\\" not in before and not any(ord(c) < 32 for c in before):
                        chosen = ("end", before)
                        break
                    continue
                if "\\" in piece or any(ord(c) < 32 for c in piece):
                    continue
                chosen = ("more", token)
                break
            if chosen is None or chosen[0] == "end":
                if chosen and chosen[1]:
                    self.write(chosen[1])
                break
            self.take(chosen[1])
            used += 1
        self.write('"')
