"""The two pictures of a benchmark run, drawn with gnuplot: one panel per case with Pontix put
and get beside rsync -a and cp -r (the usb2 link limit as a line), and the goals, each figure
against its goal."""

import subprocess
import sys
from pathlib import Path

USB2_MB_S = 53.248

# Panels: (case prefix, title, column, axis label). Rates are shown per bar.
PANELS = (
    ("big-file", "big file", "mb_s", "MB/s (log scale)"),
    ("small-files", "4 KiB files", "mb_s", "MB/s (log scale)"),
    ("mixed-tree", "mixed tree", "mb_s", "MB/s (log scale)"),
    ("list-", "remote listing", "median_ms", "ms to the answer (log scale)"),
)


def bar_label(row):
    tool = row["tool"].replace("pontix-mount-cp", "cp -r to mount").replace("pontixctl ", "")
    if row["rate"] in ("", "-"):
        return tool
    return f"{tool} {row['rate']}"


def panel_rows(rows, prefix):
    chosen = [r for r in rows if r["case"].startswith(prefix)]
    if prefix == "list-":
        chosen = [dict(r, median_ms=float(r["median_s"]) * 1000) for r in chosen
                  if r["median_s"] != ""]
    return chosen


def run_gnuplot(script, png):
    try:
        subprocess.run(["gnuplot"], input=script, text=True, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except (OSError, subprocess.CalledProcessError) as error:
        detail = getattr(error, "stderr", "") or ""
        print(f"bench: no chart {png.name} ({error}) {detail.strip()}", file=sys.stderr)
        return False
    print(f"bench: chart {png}")
    return True


def write_panels(rows, png: Path):
    panels = [(p, panel_rows(rows, p[0])) for p in PANELS]
    panels = [(p, chosen) for p, chosen in panels if chosen]
    if not panels:
        return
    data_files = []
    plots = []
    for index, ((prefix, title, column, axis), chosen) in enumerate(panels):
        data = png.with_name(f"{png.stem}-panel{index}.dat")
        data_files.append(data)
        with open(data, "w") as out:
            for row in chosen:
                value = row.get(column, "")
                if value == "" or float(value) <= 0:
                    continue
                colour = 1 if row["tool"].startswith("pontix") else 3
                out.write(f"\"{bar_label(row)}\" {float(value)} {colour}\n")
        limit = ""
        if column == "mb_s":
            limit = (f", {USB2_MB_S} with lines dashtype 2 lw 2 lc rgb '#c00000' "
                     "title 'usb2 link limit'")
        plots.append(f"""
set title '{title} ({chosen[0]['case']})'
set ylabel '{axis}'
plot '{data}' using 0:2:($3 == 1 ? 0x3060c0 : 0x909090):xtic(1) with boxes lc rgb variable \\
     notitle, '' using 0:2:(sprintf('%.3g', $2)) with labels offset 0,0.7 font ',8' notitle{limit}
""")
    rows_of_panels = (len(plots) + 1) // 2
    script = f"""
set terminal pngcairo size 1600,{560 * rows_of_panels} noenhanced font ',10'
set output '{png}'
set multiplot layout {rows_of_panels},2 title 'Pontix put and get beside cp -r and rsync -a'
set style fill solid 0.8
set boxwidth 0.7
set logscale y
set grid ytics
set key top right
set xtics rotate by -30 font ',9'
set bmargin 7
set offsets 0.5, 0.5, 0, 0
""" + "".join(plots) + "unset multiplot\n"
    run_gnuplot(script, png)
    for data in data_files:
        data.unlink(missing_ok=True)


def write_goal_chart(verdicts, png: Path):
    measured = [v for v in verdicts if v.share_of_goal is not None]
    if not measured:
        return
    data = png.with_suffix(".dat")
    with open(data, "w") as out:
        for v in measured:
            colour = "0x30a030" if v.status == "met" else "0xc03030"
            label = v.goal.text.replace('"', "'")
            out.write(f"\"{label}\" {v.share_of_goal} {colour} \"{v.figure_text} "
                      f"(goal {v.goal_text})\"\n")
    script = f"""
set terminal pngcairo size 1400,{160 + 34 * len(measured)} noenhanced font ',10'
set output '{png}'
set title 'Goals: each figure against its goal (1 = the goal, right of it = met)'
set style fill solid 0.8
set logscale x
set xrange [0.05:20]
set yrange [-0.7:{len(measured) - 0.3}]
set ytics font ',9'
set lmargin 62
set rmargin 30
set grid xtics
set xlabel 'figure against goal (log scale)'
set arrow from 1, graph 0 to 1, graph 1 nohead dashtype 2 lw 2 lc rgb '#202020'
clamp(x) = x < 0.06 ? 0.06 : (x > 16 ? 16 : x)
plot '{data}' using (1):0:(clamp($2) < 1 ? clamp($2) : 1):(clamp($2) < 1 ? 1 : clamp($2)):($0 - 0.35):($0 + 0.35):3:ytic(1) \\
     with boxxyerror lc rgb variable notitle, \\
     '' using (clamp($2) > 1 ? clamp($2) : 1):0:4 with labels left offset 1,0 font ',9' notitle
"""
    run_gnuplot(script, png)
    data.unlink(missing_ok=True)
