#!/usr/bin/python3
# Reads back a sheet of an .xlsx workbook (the first, or the one numbered by
# the second argument, from 1) and prints it as JSON:
# {"rows": [[cell, ...], ...], "frozen": "A2", "widths": [..], "numbers": [..],
#  "sheets": [name, ...]}
# where a cell is [kind, value, bold, bordered]; kind is "s" text, "n" number,
# "d" date (value "dd/mm/yyyy"), "e" empty; "numbers" gives the sheet's number
# (from 1) of each row read, as rows without cells are not written.
import json, re, sys, zipfile, datetime
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}

def col_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n - 1

def main(path, number=1):
    z = zipfile.ZipFile(path)
    book = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = [s.get("name") for s in book.findall("m:sheets/m:sheet", NS)]
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    fmts = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.findall("m:numFmts/m:numFmt", NS)}
    fonts = [f.find("m:b", NS) is not None for f in styles.findall("m:fonts/m:font", NS)]
    borders = []
    for b in styles.findall("m:borders/m:border", NS):
        sides = [b.find("m:" + s, NS) for s in ("left", "right", "top", "bottom")]
        borders.append(all(s is not None and s.get("style") == "thin" for s in sides))
    xfs = []
    for xf in styles.findall("m:cellXfs/m:xf", NS):
        fid = int(xf.get("numFmtId", "0"))
        xfs.append({"date": "yy" in (fmts.get(fid, "") or "") or fid == 14,
                    "bold": fonts[int(xf.get("fontId", "0"))],
                    "border": borders[int(xf.get("borderId", "0"))]})
    sheet = ET.fromstring(z.read("xl/worksheets/sheet%d.xml" % number))
    rows = []
    numbers = []
    for row in sheet.findall("m:sheetData/m:row", NS):
        numbers.append(int(row.get("r", "0")))
        cells = []
        for c in row.findall("m:c", NS):
            i = col_index(c.get("r"))
            while len(cells) < i:
                cells.append(["e", "", False, False])
            st = xfs[int(c.get("s", "0"))]
            t = c.get("t")
            v = c.find("m:v", NS)
            if t == "inlineStr":
                cell = ["s", "".join(x.text or "" for x in c.iter("{%s}t" % NS["m"]))]
            elif t == "s":
                cell = ["s", shared[int(v.text)]]
            elif v is None:
                cell = ["e", ""]
            elif st["date"]:
                d = datetime.date(1899, 12, 30) + datetime.timedelta(days=float(v.text))
                cell = ["d", d.strftime("%d/%m/%Y")]
            else:
                x = float(v.text)
                cell = ["n", int(x) if x == int(x) else x]
            cells.append(cell + [st["bold"], st["border"]])
        rows.append(cells)
    pane = sheet.find("m:sheetViews/m:sheetView/m:pane", NS)
    widths = [float(c.get("width")) for c in sheet.findall("m:cols/m:col", NS)]
    print(json.dumps({"rows": rows,
                      "frozen": pane.get("topLeftCell") if pane is not None and pane.get("state") == "frozen" else "",
                      "widths": widths, "numbers": numbers, "sheets": sheets}, ensure_ascii=False))

main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
