import { describe, expect, it } from "vitest";
import { addressInUse, addressProblem, type AddressedSource } from "./sim-address";

// The core's own table of addresses, and the cases where the two simulators differ.
describe("addressProblem", () => {
  it.each<[string, AddressedSource, string, ReturnType<typeof addressProblem>]>([
    ["IPv4 and port", "msfs", "127.0.0.1:49000", null],
    ["host name and port", "msfs", "sim-pc.local:500", null],
    ["IPv6 and port", "msfs", "[::1]:500", null],
    ["leading zeros in the port", "msfs", "sim-pc:00500", null],
    ["highest port", "msfs", "sim-pc:65535", null],
    ["X-Plane without a port", "xplane", "192.168.1.20", null],
    ["X-Plane, bracketed IPv6 without a port", "xplane", "[fe80::1]", null],
    ["X-Plane, bare IPv6", "xplane", "::1", null],
    ["MSFS without a port", "msfs", "192.168.1.20", "needsPort"],
    ["MSFS, bare IPv6", "msfs", "::1", "needsPort"],
    ["MSFS, bracketed IPv6 without a port", "msfs", "[::1]", "needsPort"],
    ["port 0", "msfs", "host:0", "port"],
    ["port past 65535", "xplane", "host:65536", "port"],
    ["six digits", "msfs", "host:000500", "port"],
    ["letters in the port", "msfs", "host:12a", "port"],
    ["signed port", "msfs", "host:+500", "port"],
    ["empty port", "xplane", "host:", "port"],
    ["empty host", "msfs", ":500", "host"],
    ["empty text", "xplane", "", "host"],
    ["space in the host", "msfs", "bad host:500", "host"],
    ["empty label", "msfs", "a..b:500", "host"],
    ["trailing dot", "xplane", "sim-pc.", "host"],
    ["shell characters", "msfs", "host;rm:500", "host"],
    ["non-ASCII letter", "msfs", "sïm:500", "host"],
    ["'[' without ']'", "msfs", "[::1:500", "host"],
    ["junk after ']'", "msfs", "[::1]x500", "host"],
    ["name in brackets", "msfs", "[sim-pc]:500", "host"],
    ["empty brackets", "xplane", "[]:500", "host"],
    ["bare non-IPv6 with colons", "xplane", "sim:pc:1", "host"],
    ["host past 253 characters", "msfs", `${"a".repeat(254)}:500`, "host"],
  ])("%s: %s %j", (_case, source, text, problem) => {
    expect(addressProblem(source, text)).toBe(problem);
  });
});

describe("the address in use", () => {
  it("falls back to X-Plane's default only", () => {
    expect([addressInUse("xplane", ""), addressInUse("msfs", "")]).toEqual([
      "127.0.0.1:49000",
      null,
    ]);
  });
});
