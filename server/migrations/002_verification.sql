-- Scores are checked by replaying their recordings. A pending score is taken
-- by one server process at a time for a lease (claim, lease_until) and goes
-- back to the others when the lease runs out, as it does when that process
-- dies; attempts counts the takings, so that a recording which stops every
-- process that replays it is rejected after a few.
ALTER TABLE scores ADD COLUMN claim TEXT;
ALTER TABLE scores ADD COLUMN lease_until BIGINT NOT NULL DEFAULT 0;
ALTER TABLE scores ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
CREATE INDEX scores_pending ON scores (posted_at, id) WHERE state = 'pending';

-- The rate limits' budgets when several processes share the database: one
-- token bucket per key (an address or a token's hash, with its kind).
CREATE TABLE rate_limits (
  bucket TEXT PRIMARY KEY,
  tokens DOUBLE PRECISION NOT NULL,
  at_us BIGINT NOT NULL,
  granted INTEGER NOT NULL
);
CREATE INDEX rate_limits_by_time ON rate_limits (at_us);
