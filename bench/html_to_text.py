#!/usr/bin/python3
"""The text of HTML pages, a line per paragraph, list item, table row or heading.

Usage: html_to_text.py PAGE... > TEXT
Scripts and styles are left out; everything else is kept as the page has it.
"""
import html.parser
import sys

BLOCKS = {"p", "br", "div", "li", "tr", "td", "th", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "dt", "dd", "title"}


class Text(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.parts = []
        self.hidden = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.hidden += 1
        elif tag in BLOCKS:
            self.parts.append("\n")

    def handle_endtag(self, tag):
        if tag in ("script", "style"):
            self.hidden = max(0, self.hidden - 1)
        elif tag in BLOCKS:
            self.parts.append("\n")

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


for page in sys.argv[1:]:
    parser = Text()
    with open(page, encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    sys.stdout.write("".join(parser.parts) + "\n")
