#!/usr/bin/env python3
"""Writes the page as one self-contained file: every script, style and WebAssembly module of
the built page inlined, so that it works opened from the disk with no server and no network.

Usage: one_file_page.py BUILT_PAGE_DIR OUTPUT_FILE
"""
import base64
import pathlib
import re
import sys

here = pathlib.Path(__file__).resolve().parent
page = pathlib.Path(sys.argv[1])
output = pathlib.Path(sys.argv[2])


def text(name):
    return (page / name).read_text(encoding="utf-8")


def script_body(source, name):
    # Inside a script element only "</script" ends it; none of the page's scripts writes one.
    if re.search(r"</script", source, re.IGNORECASE):
        sys.exit(f"{name} holds '</script': it cannot be inlined")
    return source


def data(element_id, name):
    encoded = base64.b64encode((page / name).read_bytes()).decode("ascii")
    return f'<script type="application/octet-stream" id="{element_id}">{encoded}</script>\n'


html = text("index.html")

icon = base64.b64encode((page / "icon.svg").read_bytes()).decode("ascii")
html = html.replace('href="icon.svg"', f'href="data:image/svg+xml;base64,{icon}"')
html = re.sub(r'<link rel="stylesheet" href="([^"]+)">',
              lambda m: f"<style>\n{text(m.group(1))}</style>", html)

# The converter's worker is made from one script: the one-thread program, its file layer and
# the worker itself.
worker = "\n".join(script_body(text(n), n) for n in ("zorbel_one_thread.js", "page_files.js", "converter_worker.js"))
embedded = (
    data("tarsel-editor-wasm", "pakmor_editor.wasm")
    + data("tarsel-converter-wasm", "zorbel_one_thread.wasm")
    + f'<script type="text/plain" id="tarsel-converter-worker">{worker}</script>\n'
    + "<script>\n" + script_body(here.joinpath("embedded.js").read_text(encoding="utf-8"), "embedded.js") + "</script>\n"
    + "<script>\n" + script_body(text("pakmor_editor.js"), "pakmor_editor.js") + "</script>\n")


def inline_script(match):
    name = match.group(1)
    body = f"<script>\n{script_body(text(name), name)}</script>"
    return (embedded + body) if name == "folder.js" else body


html = re.sub(r'<script src="([^"]+)"></script>', inline_script, html)
if re.search(r'<(script|link)[^>]* (src|href)="(?!data:)', html):
    sys.exit("the page loads a file that is not inlined")
output.write_text(html, encoding="utf-8")
