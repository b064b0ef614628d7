#!/usr/bin/env python3
"""Shows that check_guide.py's class checks catch a page whose tavlo-check
output, exit code or names are wrong:

    check_guide_test.py TAVLO_CHECK
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_guide  # noqa: E402

PAGE = """
<pre data-exercise="sum.txt">
case 3と4
get 3 4
put 7
</pre>
<pre class="program" data-program="right">get a
stra 0006
get a
add 0006
put a
halt
0</pre>
<pre class="program" data-program="wrong">get a
put a
halt</pre>
<pre data-tavlo-check="{arguments}" data-submissions="{submissions}" data-exit="{exit}">
{output}</pre>
"""

RIGHT = ("program          case  result       steps  detail\n"
         "class/right.txt  3と4  pass             6\n"
         "class/wrong.txt  3と4  FAIL             2  output 1 is 3, expected 7\n"
         "2 programs, 1 passed every case; 2 runs, 1 passed, 1 not")
SUBMISSIONS = "class/right.txt=right class/wrong.txt=wrong"

# (what is wrong, the page's values, a phrase the problem must hold)
CASES = [
    ("nothing", {}, None),
    ("a detail", {"output": RIGHT.replace("is 3", "is 4")}, "prints otherwise"),
    ("a missing line", {"output": RIGHT.split("\n", 1)[1]}, "prints otherwise"),
    ("the exit code", {"exit": "0"}, "exit code 1, the guide says 0"),
    ("a program name", {"submissions": "class/right.txt=rigth"}, "names no program of the guide: rigth"),
    ("a report in the class folder", {"arguments": "--csv class/report.csv sum.txt class"}, "wrote into class"),
]


def main():
    failures = []
    for what, changes, expected in CASES:
        values = {"arguments": "sum.txt class", "submissions": SUBMISSIONS, "exit": "1", "output": RIGHT}
        values.update(changes)
        page = check_guide.Page()
        page.feed(PAGE.format(**values))
        page.close()
        check_guide.problems.clear()
        check_guide.check_class_runs("page.html", page.exercises, page.class_checks, page.programs, sys.argv[1])
        found = list(check_guide.problems)
        if expected is None and found:
            failures.append(f"{what}: problems where there are none: {found}")
        elif expected is not None and not any(expected in message for message in found):
            failures.append(f"{what}: no problem saying {expected!r}, only {found}")
    for failure in failures:
        print(f"check_guide_test: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
