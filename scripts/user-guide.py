#!/usr/bin/env python3
"""Writes the user's guide that ships with the program, 使用说明.html, from
the README's user section: the same Markdown, so the two never differ.

    user-guide.py README.md OUT.html VERSION

The page stands alone (no script, no outside style or image), in UTF-8 with
its charset declared, as Windows opens it in whatever browser is the default.
"""
import html
import sys

import markdown

SECTION = "## Using Tikora"


def user_section(readme: str) -> str:
    lines = readme.splitlines()
    try:
        start = lines.index(SECTION)
    except ValueError:
        sys.exit(f"the README has no '{SECTION}' section")
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return "\n".join(lines[start + 1:end]).strip() + "\n"


def main() -> int:
    readme_path, out_path, version = sys.argv[1:4]
    body = markdown.markdown(user_section(open(readme_path, encoding="utf-8").read()), output_format="html5")
    title = f"Tikora {html.escape(version)} 使用说明"
    page = f"""<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>{title}</title>
<style>
body {{ font-family: "Microsoft YaHei", "SimSun", sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em; line-height: 1.6; }}
code {{ background: #f2f2f2; padding: 0 .2em; }}
</style>
</head>
<body>
<h1>{title}</h1>
{body}</body>
</html>
"""
    # CRLF, as the other shipped texts: Notepad opens it too.
    with open(out_path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
