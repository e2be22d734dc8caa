#!/usr/bin/env python3
"""Every configure preset builds in a folder of its own: two presets sharing
one would configure over each other's cache, and the variables one sets (the
loopback addresses of the local builds) would stay for the other."""
import json
import os
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
with open(os.path.join(root, 'CMakePresets.json'), encoding='utf-8') as f:
    presets = {p['name']: p for p in json.load(f)['configurePresets']}


def resolved(name, key):
    preset = presets[name]
    if key in preset:
        return preset[key]
    parents = preset.get('inherits', [])
    for parent in [parents] if isinstance(parents, str) else parents:
        value = resolved(parent, key)
        if value is not None:
            return value
    return None


folders = {}
for name, preset in presets.items():
    if preset.get('hidden'):
        continue
    folder = resolved(name, 'binaryDir').replace('${presetName}', name)
    folders.setdefault(folder, []).append(name)
shared = {folder: names for folder, names in folders.items() if len(names) > 1}
for folder, names in shared.items():
    print(f"{folder} is the folder of {', '.join(names)}")
sys.exit(1 if shared else 0)
