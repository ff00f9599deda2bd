"""The browser suite's failure and its check, shared by the suite's case files."""


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)
