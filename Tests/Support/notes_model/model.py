"""The model over transformers and PyTorch on the CPU: its tokenizer, its chat template, and one
reading per answer, the source of next-token scores the decoder chooses from."""
import threading

from . import decoder


class Model:
    def __init__(self, folder, threads):
        import torch
        from transformers import AutoModelForCausalLM, AutoTokenizer

        self.torch = torch
        torch.set_num_threads(max(1, threads))
        self.tokenizer = AutoTokenizer.from_pretrained(folder)
        self.model = AutoModelForCausalLM.from_pretrained(folder, dtype=torch.float32)
        self.model.eval()
        self.eos = set()
        for value in (self.tokenizer.eos_token_id, getattr(self.model.generation_config, "eos_token_id", None)):
            if isinstance(value, int):
                self.eos.add(value)
            elif isinstance(value, list):
                self.eos.update(value)
        self.pieces = {}
        self.lock = threading.Lock()

    def piece(self, token):
        text = self.pieces.get(token)
        if text is None:
            text = self.tokenizer.decode([token])
            self.pieces[token] = text
        return text

    def prompt_ids(self, messages):
        ids = self.tokenizer.apply_chat_template(messages, add_generation_prompt=True, tokenize=True)
        if isinstance(ids, dict) or hasattr(ids, "input_ids"):
            ids = ids["input_ids"]
        return list(ids)

    def answer(self, messages, max_tokens, schema, sink=None, sampling=None):
        """The answer's text, the prompt's tokens, the answer's tokens and why it finished."""
        with self.lock, self.torch.inference_mode():
            written = decoder.decode(Reading(self), self.prompt_ids(messages), max_tokens, schema, sink, sampling)
            return written.text, written.prompt_tokens, written.produced, written.finish


class Reading:
    """The model's cache of what it has read for one answer, and its scores for the next token."""

    def __init__(self, model):
        self.m = model
        self.eos = model.eos
        self.past = None
        self.logits = None

    @property
    def size(self):
        return self.logits.shape[-1]

    def piece(self, token):
        return self.m.piece(token)

    def encode(self, text):
        return self.m.tokenizer.encode(text, add_special_tokens=False)

    def read(self, ids):
        torch = self.m.torch
        out = self.m.model(input_ids=torch.tensor([ids]), past_key_values=self.past, use_cache=True)
        self.past = out.past_key_values
        self.logits = out.logits[0, -1]

    def ranked(self, count):
        return self.m.torch.topk(self.logits, count).indices.tolist()

    def best(self):
        return int(self.m.torch.argmax(self.logits))

    def sampler(self, seed):
        torch = self.m.torch
        generator = torch.Generator().manual_seed(seed)

        def draw(count, temperature):
            top = torch.topk(self.logits, count)
            weights = torch.softmax(top.values / temperature, dim=-1)
            return int(top.indices[int(torch.multinomial(weights, 1, generator=generator))])

        return draw
