#!/usr/bin/env python3
"""Writes the sample patch's four text tables into the patch data folder.

Each table is UTF-8 without a byte-order mark, every line ended by CR LF, with
";" between columns and the header row first. The EN column carries the
Chinese translation, a space after each Chinese character, as the game's
renderer expects; the other language columns keep the English source text.
Run once; the tables are committed with the patch data.

usage: make_sample_tables.py <patch data folder>
"""
import os
import sys

HEADER = "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL"
OTHER_COLUMNS = 12

VERBS = [
    ("Open", "打开"), ("Close", "关闭"), ("Find", "寻找"), ("Repair", "修理"),
    ("Sell", "出售"), ("Buy", "购买"), ("Explore", "探索"), ("Defend", "保卫"),
    ("Build", "建造"), ("Sail to", "驶向"), ("Protect", "保护"), ("Upgrade", "升级"),
    ("Visit", "拜访"),
]
OBJECTS = [
    ("the harbour", "港口"), ("the lighthouse", "灯塔"), ("the old map", "旧地图"),
    ("the ship", "船只"), ("the market", "集市"), ("the island", "岛屿"),
    ("the treasure chest", "宝箱"), ("the village", "村庄"), ("the tower", "高塔"),
    ("the cargo", "货物"), ("the storm shelter", "避风港"), ("the fishing boat", "渔船"),
    ("the captain", "船长"), ("the reef", "暗礁"), ("the workshop", "工坊"),
]
TABLES = [
    ("372_common.xml", "COMMON", 157),
    ("382_Texts.xml", "TEXT", 122),
    ("391_succes.xml", "SUCCESS", 61),
    ("395_Tutos.xml", "TUTO", 52),
]


def is_chinese(ch):
    return "\u4e00" <= ch <= "\u9fff"


def spaced(text):
    return "".join(ch + " " if is_chinese(ch) else ch for ch in text)


def row(prefix, number, offset):
    verb = VERBS[(number + offset) % len(VERBS)]
    obj = OBJECTS[(number * 7 + offset) % len(OBJECTS)]
    english = f"{verb[0]} {obj[0]}"
    chinese = spaced(verb[1] + obj[1])
    return ";".join([f"{prefix}_{number:03d}", chinese] + [english] * OTHER_COLUMNS)


def table(prefix, line_count, offset):
    lines = [HEADER] + [row(prefix, n, offset) for n in range(1, line_count)]
    return "".join(line + "\r\n" for line in lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], "Brinefall_Data", "resources.assets_unpak")
    os.makedirs(folder, exist_ok=True)
    for offset, (name, prefix, line_count) in enumerate(TABLES):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(table(prefix, line_count, offset * 3).encode("utf-8"))


if __name__ == "__main__":
    main()
