import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/svelte";
import AppIcon from "./AppIcon.svelte";
import { icons, type IconName } from "./icons";

afterEach(cleanup);

describe("AppIcon", () => {
  it.each(Object.keys(icons) as IconName[])(
    "draws %s as a 24-unit line icon hidden from assistive technology",
    (name) => {
      const { container } = render(AppIcon, { name });
      const svg = container.querySelector("svg")!;
      expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
      expect(svg.getAttribute("aria-hidden")).toBe("true");
      expect(svg.getAttribute("stroke")).toBe("currentColor");
      expect(svg.getAttribute("stroke-width")).toBe("2");
      expect(svg.getAttribute("stroke-linecap")).toBe("round");
      expect(svg.getAttribute("stroke-linejoin")).toBe("round");
      expect(svg.getAttribute("fill")).toBe(name === "grip" ? "currentColor" : "none");
      expect(svg.childElementCount).toBeGreaterThan(0);
    },
  );
});
