#!/usr/bin/python3
"""Makes a tiny Kokoro-shaped voice for the on-device voice's tests.

    make-tiny-voice.py OUT_FOLDER ESPEAK_NG_DATA

OUT_FOLDER gets what the voice's archive unpacks to: model.onnx (the network, with the metadata
the speech library reads), voices.bin (three voices' style vectors), tokens.txt (a few phoneme
tokens) and espeak-ng-data (the English phoneme data, copied from Debian's espeak-ng-data). The
network makes 600 samples (25 ms at 24 kHz) of a tone per token, so the length of what comes out
follows the sentence and every buffer's length is a multiple of 600.
"""
import os
import shutil
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SAMPLES_PER_TOKEN = 600
STYLE = 16
MAX_TOKENS = 512
VOICES = 3

out, espeak = sys.argv[1], sys.argv[2]
if os.path.exists(out):
    shutil.rmtree(out)
os.makedirs(out)

nodes = [
    helper.make_node("Shape", ["tokens"], ["shape"]),
    helper.make_node("Gather", ["shape", "one"], ["n"], axis=0),
    helper.make_node("Mul", ["n", "per_token"], ["m"]),
    helper.make_node("Range", ["zero", "m", "one"], ["index"]),
    helper.make_node("Cast", ["index"], ["t"], to=TensorProto.FLOAT),
    helper.make_node("Mul", ["t", "step"], ["phase"]),
    helper.make_node("Sin", ["phase"], ["wave"]),
    # The voice's style sets the loudness, so the style input is read.
    helper.make_node("ReduceMean", ["style"], ["level"], keepdims=0),
    helper.make_node("Abs", ["level"], ["size"]),
    helper.make_node("Add", ["size", "floor"], ["gain"]),
    helper.make_node("Mul", ["wave", "gain"], ["audio"]),
]
constants = [
    numpy_helper.from_array(np.array(1, dtype=np.int64), "one"),
    numpy_helper.from_array(np.array(0, dtype=np.int64), "zero"),
    numpy_helper.from_array(np.array(SAMPLES_PER_TOKEN, dtype=np.int64), "per_token"),
    numpy_helper.from_array(np.array(0.06, dtype=np.float32), "step"),
    numpy_helper.from_array(np.array(0.2, dtype=np.float32), "floor"),
]
graph = helper.make_graph(
    nodes, "tiny-voice",
    [helper.make_tensor_value_info("tokens", TensorProto.INT64, [1, "n"]),
     helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, STYLE]),
     helper.make_tensor_value_info("speed", TensorProto.FLOAT, [1])],
    [helper.make_tensor_value_info("audio", TensorProto.FLOAT, ["m"])],
    constants)
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
model.ir_version = 7
metadata = {
    "model_type": "kokoro", "version": "1", "language": "English", "voice": "en-us", "has_espeak": "1",
    "sample_rate": "24000", "n_speakers": str(VOICES), "speaker_names": "a,b,c",
    "style_dim": f"{MAX_TOKENS},1,{STYLE}",
}
for key, value in metadata.items():
    entry = model.metadata_props.add()
    entry.key, entry.value = key, value
onnx.checker.check_model(model)
onnx.save(model, os.path.join(out, "model.onnx"))

np.random.default_rng(7).standard_normal((VOICES, MAX_TOKENS, 1, STYLE)).astype(np.float32).tofile(
    os.path.join(out, "voices.bin"))

# Punctuation, the letters and the phonemes espeak-ng gives for English; a phoneme missing here
# is skipped, as the library skips any.
symbols = []
for s in list("$;:,.!?") + list("abcdefghijklmnopqrstuvwxyz") + list("əɪʊɛæʌɑɔːˈˌðθʃʒŋɹɾᵻɐɜʤʧɚɡɒʔɫ"):
    if s not in symbols:
        symbols.append(s)
with open(os.path.join(out, "tokens.txt"), "w", encoding="utf-8") as f:
    for i, s in enumerate(symbols):
        f.write(f"{s} {i}\n")
    f.write(f"  {len(symbols)}\n")  # the space

data = os.path.join(out, "espeak-ng-data")
os.makedirs(os.path.join(data, "lang", "gmw"))
for name in ["phontab", "phonindex", "phondata", "intonations", "en_dict"]:
    shutil.copy(os.path.join(espeak, name), data)
for name in ["en", "en-US"]:
    shutil.copy(os.path.join(espeak, "lang", "gmw", name), os.path.join(data, "lang", "gmw"))
