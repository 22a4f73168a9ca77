"""Reading a game run's printed log in the end-to-end checks."""
import re
import sys


def log_lines(path):
    """The lines the game printed, without their line ends."""
    with open(path, errors="replace") as f:
        return [l.rstrip("\n") for l in f]


def check(ok, what):
    """Ends the check with a failure naming what was wrong."""
    if not ok:
        print("FAIL:", what)
        sys.exit(1)


# ---- the result screens ("kickvale: result WHAT: [set.part] text ...") ----

def result_parts(line):
    """The [set.part] text pairs of a result line."""
    out = {}
    for m in re.finditer(r"\[(\d+)\.(\d+)\] (.*?)(?= \[\d+\.\d+\] |$)", line):
        out[(int(m.group(1)), int(m.group(2)))] = m.group(3)
    return out


def result_lines(out, what):
    return [l for l in out if l.startswith(f"kickvale: result {what}")]


def check_result_menu(out, name):
    """The result menu's scoreboard: the score, both team names, the title
    and the four entries. Returns the score as two numbers."""
    menu = result_lines(out, "menu:")
    check(menu, f"{name}: no result menu")
    board = result_parts(menu[0])
    score = (board.get((0, 0)), board.get((0, 1)))
    check(all(s is not None and s.isdigit() for s in score), f"{name}: no score on the board: {menu[0]}")
    check(board.get((0, 2)) and board.get((0, 3)), f"{name}: team names missing: {menu[0]}")
    check(board.get((0, 8)) == "FULL TIME", f"{name}: no title")
    entries = [board.get((1, 24 + i)) for i in range(4)]
    check(entries == ["Quit Match", "Match Statistics", "Player Ratings", "Play Again"],
          f"{name}: menu entries {entries}")
    print(f"{name}: final score {score[0]}-{score[1]} {board[(0, 2)]} v {board[(0, 3)]}")
    return int(score[0]), int(score[1])


def check_result_pages(out, name, score):
    """The statistics pages turned with the page button: they start with the
    team statistics, come back to it, offer every page that is always
    offered, show a possession that adds up, and a scorers page exactly when
    goals fell. Returns the pages in the order shown."""
    pages = result_lines(out, "page ")
    check(pages, f"{name}: no statistics page")
    shown = [int(re.match(r"kickvale: result page (\d+):", l).group(1)) for l in pages]
    first = [shown[0]] + [b for a, b in zip(shown, shown[1:]) if a != b]
    print(f"{name}: pages shown in order", first)
    check(first[0] == 0, f"{name}: the pages do not start with the team statistics")
    check(first.count(0) >= 2, f"{name}: seven page turns did not come back to the first page")
    check(set(first) >= {0, 1, 4}, f"{name}: a page that is always offered was skipped")
    team = result_parts(next(l for l in pages if l.startswith("kickvale: result page 0:")))
    pos = [team.get((3, 100 + 9 * 5 + 1)), team.get((3, 100 + 9 * 5 + 3))]
    check(all(p and p.endswith("%") for p in pos), f"{name}: possession figures {pos}")
    check(int(pos[0][:-1]) + int(pos[1][:-1]) == 100, f"{name}: possession {pos} does not add up")
    home, away = score
    if home + away > 0:
        check(2 in first, f"{name}: goals were scored but the scorers page was not offered")
        scorers = result_parts(next(l for l in pages if l.startswith("kickvale: result page 2:")))
        minutes = [v for k, v in scorers.items() if k[1] >= 100 and (k[1] - 100) % 5 in (1, 3)]
        goals = sum(len(re.findall(r"\d+'\+?", m)) for m in minutes)
        names = [v for k, v in scorers.items() if k[1] >= 100 and (k[1] - 100) % 5 in (0, 4) and v]
        check(names, f"{name}: the scorers page names no scorer")
        # Own goals are no scorer's: the minutes listed are at most the goals.
        check(0 < goals <= home + away, f"{name}: {goals} goal minutes for a {home}-{away} match")
        print(f"{name}: scorers {names} minutes {minutes}")
    else:
        check(2 not in first and 5 not in first, f"{name}: a goalless match offered the scorers or goals page")
    return first


def check_result_ratings(out, name):
    """Every starter of both sides rated, and a player's detail shown."""
    ratings = result_lines(out, "ratings:")
    check(ratings, f"{name}: no ratings")
    rows = result_parts(ratings[0])
    for side, figure_col in enumerate((1, 3)):
        figures = [rows.get((3, 100 + line * 5 + figure_col), "") for line in range(11)]
        check(all(re.match(r"(\d+\.\d|-) \d+'", f) for f in figures), f"{name}: side {side} ratings {figures}")
    check(result_lines(out, "player:"), f"{name}: no player detail")
