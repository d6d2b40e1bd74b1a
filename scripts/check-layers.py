#!/usr/bin/python3
"""Checks the include graph of src/ against the layers: a file may include the headers of its own
folder and of folders on its layer or below, never of a higher layer, and only headers (no source
files, no paths that climb out of a folder). Prints every offending line; exits 1 when there is one."""
import pathlib
import re
import sys

# Layer of each folder of src/, lowest first.
LAYERS = [
    ["data", "template_engine"],
    ["builder", "messages", "platform"],
    ["fileops", "archive", "transfer", "grouptree", "publish", "picturefile", "exchange"],
    ["controls", "pagekit", "pageactions"],
    ["pages"],
    ["shell"],
    ["app"],
    ["importreader"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
UI_HEADER = re.compile(r"^ui_(\w+)\.h$")


def problems(src):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in RANK:
            yield f"{path}: folder {folder}/ has no layer"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            # The class that uic makes of a Qt Designer file beside the source is the folder's own.
            generated = UI_HEADER.match(target)
            if generated and (path.parent / (generated.group(1) + ".ui")).is_file():
                continue
            where = f"{path}:{number}: {target}"
            used = target.split("/")[0]
            if ".." in target.split("/") or not target.endswith(".h"):
                yield f"{where}: only a folder's headers may be included"
            elif used not in RANK:
                yield f"{where}: not a folder of src/"
            elif RANK[used] > RANK[folder]:
                yield f"{where}: {folder}/ (layer {RANK[folder]}) includes {used}/ (layer {RANK[used]})"


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    found = list(problems(src))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
