"""The match runner behind tools/sprt: chess rules, engine protocols, games, statistics."""
