"""The goals a benchmark run is judged by: each with the row it reads, its figure and whether it
was met. A goal whose case did not run is reported as not measured."""

from dataclasses import dataclass
from typing import Callable, Optional


@dataclass
class Goal:
    text: str
    unit: str
    limit: float
    at_least: bool  # the figure must reach the limit (else: stay below it)
    figure: Callable[[list], Optional[float]]


@dataclass
class Verdict:
    goal: Goal
    value: Optional[float]

    @property
    def status(self):
        if self.value is None:
            return "not measured"
        if self.goal.at_least:
            return "met" if self.value >= self.goal.limit else "missed"
        return "met" if self.value < self.goal.limit else "missed"

    @property
    def figure_text(self):
        return "-" if self.value is None else f"{self.value:g} {self.goal.unit}".strip()

    @property
    def goal_text(self):
        sign = ">=" if self.goal.at_least else "<"
        return f"{sign} {self.goal.limit:g} {self.goal.unit}".strip()

    @property
    def share_of_goal(self):
        """The figure against its goal, 1 on the goal, above 1 on the good side."""
        if self.value is None or self.value == 0 or self.goal.limit == 0:
            return None
        if self.goal.at_least:
            return self.value / self.goal.limit
        return self.goal.limit / self.value


def find(rows, case, rate, tool):
    for row in rows:
        if row["case"].startswith(case) and row["rate"] == rate and row["tool"] == tool:
            return row
    return None


def number(row, column, scale=1.0):
    if row is None or row.get(column, "") == "":
        return None
    return round(float(row[column]) * scale, 3)


def transfer_goals():
    goals = []
    for case, name in (("small-files", "4 KiB files"), ("big-file", "big file")):
        for tool, way in (("pontix-put", "put"), ("pontix-get", "get")):
            share = 60 if case == "small-files" else 95
            goals.append(Goal(f"{name} at usb2, {way}: share of the link", "%", share, True,
                              lambda rows, c=case, t=tool: number(
                                  find(rows, c, "usb2", t), "link_utilisation", 100)))
    for case, name, ratio in (("small-files", "4 KiB files", 2.0), ("big-file", "big file", 1.2)):
        for tool, way in (("pontix-put", "put"), ("pontix-get", "get")):
            goals.append(Goal(f"{name} unlimited, {way}: time against rsync -a", "x", ratio,
                              False, lambda rows, c=case, t=tool: number(
                                  find(rows, c, "unlimited", t), "vs_rsync")))
    return goals


def listing_goals():
    return [Goal(f"remote listing at {rate}: request to parsed answer", "ms", limit, False,
                 lambda rows, r=rate: number(find(rows, "list-", r, "pontixctl ls"),
                                             "median_s", 1000))
            for rate, limit in (("usb2", 150), ("unlimited", 100))]


def largest(rows, columns, case=None):
    values = [float(row[c]) for row in rows for c in columns
              if row.get(c, "") != "" and (case is None or row["case"] == case)]
    return round(max(values), 3) if values else None


def idle_and_memory_goals():
    return [
        Goal("idle linked pair: CPU per pontix", "% of a core", 1, False,
             lambda rows: None if largest(rows, ["idle_core_share_a", "idle_core_share_b"],
                                          "idle") is None
             else round(100 * largest(rows, ["idle_core_share_a", "idle_core_share_b"],
                                      "idle"), 3)),
        Goal("first frame after an idle spell, write to read", "ms", 20, False,
             lambda rows: largest(rows, ["first_frame_ms"], "idle")),
        Goal("peak resident memory of each pontix, every case", "MB", 64, False,
             lambda rows: largest(rows, ["peak_mem_a_mb", "peak_mem_b_mb"])),
        Goal("memory after a large listing and an idle spell, above its start", "MB", 10, False,
             lambda rows: largest(rows, ["mem_kept_a_mb", "mem_kept_b_mb"],
                                  "memory-after-listing")),
    ]


GOALS = transfer_goals() + listing_goals() + idle_and_memory_goals()


def judge(rows):
    return [Verdict(goal, goal.figure(rows)) for goal in GOALS]


def print_goals(verdicts, quick):
    print()
    print("Goals" + (" (quick run: smaller data sets, figures indicative only)" if quick else ""))
    widths = [max(len(v.goal.text) for v in verdicts), max(len(v.figure_text) for v in verdicts),
              max(len(v.goal_text) for v in verdicts)]
    for v in verdicts:
        print(f"  {v.goal.text.ljust(widths[0])}  {v.figure_text.rjust(widths[1])}  "
              f"goal {v.goal_text.ljust(widths[2])}  {v.status}")
