import "@fontsource-variable/inter";
import "../../../src/theme/base.css";
import { appStorage } from "../../../src/bridge/app-bridge";
import { ThemeStore } from "../../../src/theme/theme-store.svelte";
import { installTokenStyles } from "../../../src/theme/token-styles";
import type { ThemeName } from "../../../src/theme/tokens";

export interface ThemeReading {
  appliedTheme: string | null;
  bgToken: string;
  panelBackground: string;
  bodyColor: string;
  mixBackground: string;
  controlTransition: [string, string, string];
  interLoaded: boolean;
}

export interface ThemeSwitch {
  /** Each colour change the switch started on the panel: property and duration in ms. */
  fades: [string, number][];
  after: ThemeReading;
}

installTokenStyles(document);
const theme = new ThemeStore(appStorage());

function computed(element: Element): CSSStyleDeclaration {
  return getComputedStyle(element);
}

const byId = (id: string) => document.getElementById(id)!;

async function readTheme(): Promise<ThemeReading> {
  await document.fonts.load('12px "Inter Variable"');
  // The page's styles may arrive after its first frame, fading in from the browser's defaults.
  await Promise.all(document.getAnimations().map((animation) => animation.finished));
  const control = computed(byId("control"));
  return {
    appliedTheme: document.documentElement.getAttribute("data-theme"),
    bgToken: computed(document.documentElement).getPropertyValue("--bg").trim(),
    panelBackground: computed(byId("panel")).backgroundColor,
    bodyColor: computed(document.body).color,
    mixBackground: computed(byId("mix")).backgroundColor,
    controlTransition: [
      control.transitionProperty,
      control.transitionDuration,
      control.transitionTimingFunction,
    ],
    interLoaded: document.fonts.check('12px "Inter Variable"'),
  };
}

async function switchTheme(name: ThemeName): Promise<ThemeSwitch> {
  theme.setTheme(name);
  const transitions = byId("panel")
    .getAnimations()
    .filter((animation): animation is CSSTransition => animation instanceof CSSTransition);
  const fades = transitions.map((transition): [string, number] => [
    transition.transitionProperty,
    Number(transition.effect!.getTiming().duration),
  ]);
  document.getAnimations().forEach((animation) => animation.finish());
  return { fades, after: await readTheme() };
}

Object.assign(window, { readTheme, switchTheme, applyTheme: () => theme.apply(), ready: true });
