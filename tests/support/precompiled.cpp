// The headers every test parses, compiled once and reused by each test executable.
