// Waiting for a page to reach a state, for both browser clients: the
// expression is evaluated again and again until it is truthy, so the wait
// ends as soon as the page gets there, and only a fault reaches the limit.

const POLL_MS = 10;

// Evaluates `expression` through `evaluate` until it gives a truthy value,
// which it returns; throws after `timeoutMs`, naming `what` (or the
// expression) and the page's errors so far. An evaluation that throws an
// error whose message matches `passing` (a page between two documents, say)
// counts as not there yet.
export async function pollUntil(evaluate, expression, timeoutMs, what, errors, passing = null) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    let value;
    try {
      value = await evaluate(expression);
    } catch (e) {
      if (!passing || !passing.test(e.message)) {
        throw e;
      }
    }
    if (value) {
      return value;
    }
    if (Date.now() > until) {
      throw new Error("timed out after " + timeoutMs + " ms waiting for " + (what || expression) +
                      "; errors: " + errors.join(" | "));
    }
    await new Promise(function (r) { setTimeout(r, POLL_MS); });
  }
}
