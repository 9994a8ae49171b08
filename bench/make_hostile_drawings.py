# Writes the hostile drawings of bench/README.md ("Hostile drawings") into a
# folder, at the full sizes timed there with tintovera-cli:
#   python3 bench/make_hostile_drawings.py /tmp/hostile
# and times each with
#   /usr/bin/time -v build/bin/tintovera-cli import /tmp/hostile/NAME OUT.ctp --size 2000x2000
# With --bench as second argument it writes the sizes that bench_drawing_import
# builds in memory (BM_Hostile*) instead.
import os
import random
import sys


def minsert_dxf(copies):
    # A block of one 11-point zigzag placed copies x copies times by one
    # MINSERT, every copy on the same spot: the copies' ends all meet.
    zigzag = "".join("10\n%d\n20\n%d\n" % (i, i % 2) for i in range(11))
    return ("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nZ\n10\n0\n20\n0\n0\nLWPOLYLINE\n" + zigzag
            + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nZ\n70\n%d\n71\n%d\n" % (copies, copies)
            + "0\nENDSEC\n0\nEOF\n")


def crossing_lines_svg(count):
    rnd = random.Random(1)
    lines = ['<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f"/>\n'
             % (rnd.uniform(0, 1000), rnd.uniform(0, 1000), rnd.uniform(0, 1000), rnd.uniform(0, 1000))
             for _ in range(count)]
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">\n<g stroke="black">\n'
            + "".join(lines) + "</g>\n</svg>\n")


def random_path_svg(count):
    rnd = random.Random(2)
    d = "M500 500" + "".join(" L%.1f %.1f" % (rnd.uniform(0, 1000), rnd.uniform(0, 1000)) for _ in range(count))
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">\n<path stroke="black" fill="none" d="'
            + d + '"/>\n</svg>\n')


def css_rules_svg(rules, depth):
    sheet = "".join(".c%d { stroke: black; }\n" % i for i in range(rules))
    opening = "".join('<g class="c%d">\n' % i for i in range(depth))
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">\n<style>\n' + sheet + "</style>\n"
            + opening + '<rect x="10" y="10" width="80" height="80"/>\n' + "</g>\n" * depth + "</svg>\n")


def entity_svg(size, references):
    value = "M0 0 L10 10 " * (size // 12)
    return ('<?xml version="1.0"?>\n<!DOCTYPE svg [\n<!ENTITY e "' + value + '">\n]>\n'
            + '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">\n<path stroke="black" d="'
            + "&e;" * references + '"/>\n</svg>\n')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    bench = len(sys.argv) > 2 and sys.argv[2] == "--bench"
    os.makedirs(folder, exist_ok=True)
    drawings = {
        "minsert.dxf": minsert_dxf(200 if bench else 1000),
        "crossing-lines.svg": crossing_lines_svg(100000 if bench else 900000),
        "random-path.svg": random_path_svg(50000),
        "css-rules.svg": css_rules_svg(200000, 400),
        "entity.svg": entity_svg(4096, 10000 if bench else 100000),
    }
    for name, text in drawings.items():
        with open(os.path.join(folder, name), "w", encoding="ascii", newline="\n") as out:
            out.write(text)
        print(name, len(text.encode("ascii")), "bytes")


main()
