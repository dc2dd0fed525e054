// The condition of a checklist file's item, read into a tree. Two forms exist. The first names a
// dataref, a colon and what it is compared with: "sim/x:1", "sim/x:!0", "sim/x:<=2.5",
// "sim/x:10|20", joined as "(c1)&&((c2)||(c3))". The second follows a double colon and writes
// every comparison in parentheses: "::({sim/x} == 1) && ({sim/y} != 2)". Either side may hold
// arithmetic, {dataref} values, casts and a few functions; what that means is decided elsewhere.

/** How a comparison compares; the last three look at the change since the item became active. */
export type Comparator = "eq" | "neq" | "lt" | "gt" | "le" | "ge" | "grew" | "shrank" | "changed";

export type Arithmetic = "+" | "-" | "*" | "/" | "**";

export type Expression =
  | { kind: "number"; value: number }
  /** A dataref's address as X-Plane is asked for it: "name" or "name[i]". */
  | { kind: "dataref"; address: string }
  | { kind: "negate"; operand: Expression }
  | { kind: "arithmetic"; op: Arithmetic; left: Expression; right: Expression }
  | { kind: "call"; name: string; args: Expression[] };

export type Condition =
  | { kind: "all" | "any"; parts: Condition[] }
  | { kind: "compare"; left: Expression; op: Comparator; right: Expression }
  /** "x:a|b": a ≤ x ≤ b. */
  | { kind: "range"; subject: Expression; low: Expression; high: Expression }
  /** "x:a:b": x must first be on a's side, then reach b. */
  | { kind: "hysteresis"; subject: Expression; from: Expression; to: Expression };

export type ConditionReading = { ok: true; condition: Condition } | { ok: false; near: string };

/** Thrown where the text stops making sense; caught where the reading began. */
class Unreadable extends Error {
  constructor(readonly at: number) {
    super(`unreadable at ${at}`);
  }
}

// Longer spellings first, so that "<=" is not read as "<" followed by "=".
const comparators: readonly [string, Comparator][] = [
  ["!=", "neq"],
  ["==", "eq"],
  ["<=", "le"],
  [">=", "ge"],
  ["+>", "grew"],
  ["-<", "shrank"],
  ["><", "changed"],
  ["!", "neq"],
  ["=", "eq"],
  ["<", "lt"],
  [">", "gt"],
];

/** What a dataref's name may not hold; the old form's name runs up to one of them. */
const nameStops = new Set([":", "|", "[", "]", "(", ")", "&"]);
const numberForm = /^(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;
const signedNumber = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const castForm = /^\(\s*(?:int|float|double)\s*\)/;
const identifierForm = /^[A-Za-z][A-Za-z0-9_]*/;

/**
 * Reads what follows an item's label and its colon. A text that begins with a colon is in the
 * second form. A "#" where a comparison may end starts a comment.
 */
export function readCondition(text: string): ConditionReading {
  const second = text.startsWith(":");
  const reader = new ConditionReader(second ? text.slice(1) : text);
  try {
    return { ok: true, condition: reader.whole(second) };
  } catch (error) {
    if (!(error instanceof Unreadable)) throw error;
    return { ok: false, near: reader.near(error.at) };
  }
}

class ConditionReader {
  #text: string;
  #at = 0;

  constructor(text: string) {
    this.#text = text;
  }

  whole(second: boolean): Condition {
    const condition = second ? this.#relations() : this.#conditions();
    this.#blanks();
    if (this.#at < this.#text.length && this.#text[this.#at] !== "#") this.#fail();
    return condition;
  }

  /** Up to twenty characters from where the reading stopped. */
  near(at: number): string {
    const rest = this.#text.slice(at).trim();
    return rest.length > 20 ? `${rest.slice(0, 20)}…` : rest;
  }

  // The first form: comparisons of a named dataref, in parentheses or not.

  #conditions(): Condition {
    return this.#joined("||", "any", () => this.#joined("&&", "all", () => this.#condition()));
  }

  #condition(): Condition {
    this.#blanks();
    if (this.#eat("(")) {
      const inner = this.#conditions();
      this.#expect(")");
      return inner;
    }
    const subject = this.#named();
    this.#expect(":");
    const op = this.#comparator();
    const value = this.#expression();
    if (op !== undefined) return { kind: "compare", left: subject, op, right: value };
    this.#blanks();
    if (this.#ahead("|") && !this.#ahead("||")) {
      this.#at++;
      return { kind: "range", subject, low: value, high: this.#expression() };
    }
    if (this.#eat(":")) return { kind: "hysteresis", subject, from: value, to: this.#expression() };
    return { kind: "compare", left: subject, op: "eq", right: value };
  }

  /** A dataref's name, optionally "[index]", or a number standing where the name would. */
  #named(): Expression {
    const start = this.#at;
    while (this.#at < this.#text.length && !nameStops.has(this.#text[this.#at])) this.#at++;
    const name = this.#text.slice(start, this.#at).trim();
    if (name === "") this.#fail();
    if (signedNumber.test(name)) return { kind: "number", value: Number(name) };
    if (!this.#eat("[")) return { kind: "dataref", address: name };
    const index = this.#digits();
    this.#expect("]");
    return { kind: "dataref", address: `${name}[${index}]` };
  }

  // The second form: comparisons of any two values, each in parentheses.

  #relations(): Condition {
    return this.#joined("||", "any", () => this.#joined("&&", "all", () => this.#relation()));
  }

  /** "(a op b)", or relations grouped in parentheses; the first is tried first. */
  #relation(): Condition {
    this.#expect("(");
    const start = this.#at;
    try {
      const left = this.#expression();
      const op = this.#comparator();
      if (op === undefined) this.#fail();
      const right = this.#expression();
      this.#expect(")");
      return { kind: "compare", left, op, right };
    } catch (error) {
      if (!(error instanceof Unreadable)) throw error;
      this.#at = start;
    }
    const inner = this.#relations();
    this.#expect(")");
    return inner;
  }

  // What both forms share.

  #joined(token: string, kind: "all" | "any", part: () => Condition): Condition {
    const parts = [part()];
    while (this.#eat(token)) parts.push(part());
    return parts.length === 1 ? parts[0] : { kind, parts };
  }

  #comparator(): Comparator | undefined {
    this.#blanks();
    for (const [spelling, comparator] of comparators) {
      if (this.#ahead(spelling)) {
        this.#at += spelling.length;
        return comparator;
      }
    }
    return undefined;
  }

  #expression(): Expression {
    let left = this.#term();
    for (;;) {
      this.#blanks();
      // "+>" and "-<" compare; they add or subtract nothing.
      const op = this.#ahead("+") && !this.#ahead("+>") ? "+" : undefined;
      const minus = this.#ahead("-") && !this.#ahead("-<") ? "-" : undefined;
      const found = op ?? minus;
      if (found === undefined) return left;
      this.#at++;
      left = { kind: "arithmetic", op: found, left, right: this.#term() };
    }
  }

  #term(): Expression {
    let left = this.#power();
    for (;;) {
      this.#blanks();
      const op = this.#ahead("/") ? "/" : this.#ahead("*") && !this.#ahead("**") ? "*" : undefined;
      if (op === undefined) return left;
      this.#at++;
      left = { kind: "arithmetic", op, left, right: this.#power() };
    }
  }

  /** Powers group from the left, as the format's own reading does: 2**3**2 is 64. */
  #power(): Expression {
    let left = this.#unary();
    while (this.#eat("**")) left = { kind: "arithmetic", op: "**", left, right: this.#unary() };
    return left;
  }

  #unary(): Expression {
    this.#blanks();
    if (this.#eat("-")) return { kind: "negate", operand: this.#unary() };
    if (this.#eat("+")) return this.#unary();
    // A cast picks which of a dataref's types is read; the value compared is the same.
    const cast = castForm.exec(this.#rest());
    if (cast) {
      this.#at += cast[0].length;
      return this.#unary();
    }
    return this.#primary();
  }

  #primary(): Expression {
    const rest = this.#rest();
    const number = numberForm.exec(rest);
    if (number) {
      this.#at += number[0].length;
      return { kind: "number", value: Number(number[0]) };
    }
    if (this.#eat("{")) return this.#braced();
    if (this.#eat("(")) {
      const inner = this.#expression();
      this.#expect(")");
      return inner;
    }
    const name = identifierForm.exec(rest);
    if (!name) this.#fail();
    this.#at += name[0].length;
    this.#expect("(");
    const args = [this.#expression()];
    while (this.#eat(",")) args.push(this.#expression());
    this.#expect(")");
    return { kind: "call", name: name[0], args };
  }

  /** "{name}" or "{name[i]}", the opening brace read. */
  #braced(): Expression {
    const end = this.#text.indexOf("}", this.#at);
    if (end < 0) this.#fail();
    const inside = /^\s*([^[\]]+?)\s*(?:\[\s*(\d+)\s*\])?\s*$/.exec(
      this.#text.slice(this.#at, end),
    );
    if (!inside) this.#fail();
    this.#at = end + 1;
    const [, name, index] = inside;
    return { kind: "dataref", address: index === undefined ? name : `${name}[${index}]` };
  }

  #digits(): string {
    this.#blanks();
    const digits = /^\d+/.exec(this.#rest());
    if (!digits) this.#fail();
    this.#at += digits[0].length;
    this.#blanks();
    return String(Number(digits[0]));
  }

  #rest(): string {
    return this.#text.slice(this.#at);
  }

  #blanks(): void {
    while (this.#at < this.#text.length && /\s/.test(this.#text[this.#at])) this.#at++;
  }

  #ahead(token: string): boolean {
    return this.#text.startsWith(token, this.#at);
  }

  #eat(token: string): boolean {
    this.#blanks();
    if (!this.#ahead(token)) return false;
    this.#at += token.length;
    return true;
  }

  #expect(token: string): void {
    if (!this.#eat(token)) this.#fail();
  }

  #fail(): never {
    throw new Unreadable(this.#at);
  }
}
