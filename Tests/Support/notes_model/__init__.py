"""The tests' local model server (notes-model-server beside this folder), in its parts: the fixture
that starts and stops it, the HTTP server, the request log, the model over PyTorch and the decoder,
which needs no model library."""
