-- The first schema: players and their tokens, achievements, scores and the
-- boards made of them, saves and device links. Written once for SQLite and
-- PostgreSQL: TEXT, BIGINT and DOUBLE PRECISION columns, ids made by the
-- server, times in microseconds since 1970 (UTC).

CREATE TABLE players (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  seen_at BIGINT NOT NULL
);

-- Only the SHA-256 of each token is kept; a player has one token per device.
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  player TEXT NOT NULL REFERENCES players (id),
  created_at BIGINT NOT NULL
);
CREATE INDEX tokens_by_player ON tokens (player);

CREATE TABLE achievements (
  player TEXT NOT NULL REFERENCES players (id),
  achievement TEXT NOT NULL,
  progress DOUBLE PRECISION NOT NULL,
  steps BIGINT NOT NULL,
  unlocked_at BIGINT,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (player, achievement)
);

-- The idempotency keys of step reports: a retried report counts once.
CREATE TABLE step_keys (
  player TEXT NOT NULL REFERENCES players (id),
  idem_key TEXT NOT NULL,
  achievement TEXT NOT NULL,
  steps BIGINT NOT NULL,
  PRIMARY KEY (player, idem_key)
);

-- Every score posted. A score waits as pending until it is checked, then is
-- verified (it counts on the boards) or rejected (never counts; reason says
-- why). The recording it came with is kept for the check.
CREATE TABLE scores (
  id TEXT PRIMARY KEY,
  board TEXT NOT NULL,
  player TEXT NOT NULL REFERENCES players (id),
  score BIGINT NOT NULL,
  posted_at BIGINT NOT NULL,
  idem_key TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('pending', 'verified', 'rejected')),
  reason TEXT NOT NULL,
  checked_at BIGINT,
  recording TEXT,
  UNIQUE (player, idem_key)
);
CREATE INDEX scores_by_state ON scores (state, posted_at);

-- Each player's best counted score on a board, per span: 'all', or 'w' and
-- the start of a week in seconds. Ties rank by the earlier score.
CREATE TABLE best_scores (
  board TEXT NOT NULL,
  span TEXT NOT NULL,
  player TEXT NOT NULL REFERENCES players (id),
  score BIGINT NOT NULL,
  posted_at BIGINT NOT NULL,
  score_id TEXT NOT NULL,
  PRIMARY KEY (board, span, player)
);
CREATE INDEX best_scores_by_rank ON best_scores (board, span, score DESC, posted_at, player);

-- How many players' best scores fall in each bucket of each level (level L's
-- bucket of a score is score >> 10L), so a rank is a few bounded sums however
-- large the board grows.
CREATE TABLE score_counts (
  board TEXT NOT NULL,
  span TEXT NOT NULL,
  level INTEGER NOT NULL,
  bucket BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, span, level, bucket)
);

CREATE TABLE saves (
  player TEXT PRIMARY KEY REFERENCES players (id),
  revision BIGINT NOT NULL,
  data TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);

-- Codes that link another device to a player: hashed, single use, expiring.
CREATE TABLE link_codes (
  hash TEXT PRIMARY KEY,
  player TEXT NOT NULL REFERENCES players (id),
  expires_at BIGINT NOT NULL,
  used_at BIGINT
);
