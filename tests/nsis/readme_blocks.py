#!/usr/bin/env python3
r"""Takes every ```nsis block of README.md as a setup author pastes it into an empty .nsi,
and replaces only what names the author's own machine:

  - a quoted path that starts with path\to\installhelper\ names a file or folder of the
    release bundle below that prefix: it becomes the same file or folder below BUNDLE_DIR
    (the test lays one out from the build, in the bundle's layout);
  - a URL that starts with https://www.example.com/ becomes the same path below BASE_URL
    (a local web server that serves the files the blocks name).

Nothing else of a block changes. A file that a block names without a folder
(components.pak) is the author's own file beside the script: the test puts one there. A
define that a block asks for on makensis's command line is passed as the README says.

Each block goes to OUT_DIR/NN/block.nsi (NN from 01, in the README's order; not setup.nsi,
since makensis warns of an installer named setup.exe), and one line per block to
OUT_DIR/blocks.txt: "NN<TAB>first line of the block<TAB>heading above it".

    readme_blocks.py README BUNDLE_DIR BASE_URL OUT_DIR
"""
import os
import re
import sys

BUNDLE_PREFIX = "path\\to\\installhelper\\"
EXAMPLE_ORIGIN = "https://www.example.com/"


def blocks(readme_lines):
    """(first line number, heading, lines) of each nsis block."""
    heading = ""
    found = []
    current = None
    for number, line in enumerate(readme_lines, 1):
        if current is None:
            if line.startswith("#"):
                heading = line.lstrip("#").strip()
            elif line.strip() == "```nsis":
                current = (number + 1, heading, [])
        elif line.strip() == "```":
            found.append(current)
            current = None
        else:
            current[2].append(line)
    if current is not None:
        sys.exit("readme_blocks: the block at line %d is never closed" % current[0])
    return found


def substitute(text, bundle_dir, base_url):
    def bundle_path(match):
        rest = match.group(1).replace("\\", "/")
        return '"' + os.path.join(bundle_dir, rest) + '"'

    text = re.sub(r'"' + re.escape(BUNDLE_PREFIX) + r'([^"]*)"', bundle_path, text)
    return text.replace(EXAMPLE_ORIGIN, base_url.rstrip("/") + "/")


def main():
    readme, bundle_dir, base_url, out_dir = sys.argv[1:5]
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = blocks(lines)
    if not found:
        sys.exit("readme_blocks: %s has no nsis block" % readme)
    with open(os.path.join(out_dir, "blocks.txt"), "w", encoding="utf-8") as listing:
        for index, (line, heading, body) in enumerate(found, 1):
            name = "%02d" % index
            os.makedirs(os.path.join(out_dir, name), exist_ok=True)
            with open(os.path.join(out_dir, name, "block.nsi"), "w", encoding="utf-8") as f:
                f.write(substitute("\n".join(body) + "\n", bundle_dir, base_url))
            listing.write("%s\t%d\t%s\n" % (name, line, heading))


if __name__ == "__main__":
    main()
