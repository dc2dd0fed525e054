import type { Component } from "svelte";
import ArrowUp from "@lucide/svelte/icons/arrow-up";
import Check from "@lucide/svelte/icons/check";
import ChevronDown from "@lucide/svelte/icons/chevron-down";
import ChevronRight from "@lucide/svelte/icons/chevron-right";
import Copy from "@lucide/svelte/icons/copy";
import Download from "@lucide/svelte/icons/download";
import EllipsisVertical from "@lucide/svelte/icons/ellipsis-vertical";
import Eye from "@lucide/svelte/icons/eye";
import GripVertical from "@lucide/svelte/icons/grip-vertical";
import Hand from "@lucide/svelte/icons/hand";
import Lock from "@lucide/svelte/icons/lock";
import Megaphone from "@lucide/svelte/icons/megaphone";
import Menu from "@lucide/svelte/icons/menu";
import Moon from "@lucide/svelte/icons/moon";
import Pencil from "@lucide/svelte/icons/pencil";
import Pin from "@lucide/svelte/icons/pin";
import Plane from "@lucide/svelte/icons/plane";
import Plus from "@lucide/svelte/icons/plus";
import Radio from "@lucide/svelte/icons/radio";
import RotateCcw from "@lucide/svelte/icons/rotate-ccw";
import Search from "@lucide/svelte/icons/search";
import Settings from "@lucide/svelte/icons/settings";
import Smartphone from "@lucide/svelte/icons/smartphone";
import Sparkles from "@lucide/svelte/icons/sparkles";
import Sun from "@lucide/svelte/icons/sun";
import Trash from "@lucide/svelte/icons/trash";
import Upload from "@lucide/svelte/icons/upload";
import Volume2 from "@lucide/svelte/icons/volume-2";
import VolumeX from "@lucide/svelte/icons/volume-x";
import WifiOff from "@lucide/svelte/icons/wifi-off";
import X from "@lucide/svelte/icons/x";

type IconComponent = Component<any>;

/** The application's icon names and the line icons that draw them. */
export const icons = {
  plane: Plane,
  volume: Volume2,
  "volume-off": VolumeX,
  megaphone: Megaphone,
  "rotate-ccw": RotateCcw,
  search: Search,
  copy: Copy,
  download: Download,
  upload: Upload,
  close: X,
  sun: Sun,
  moon: Moon,
  eye: Eye,
  sparkles: Sparkles,
  check: Check,
  edit: Pencil,
  plus: Plus,
  trash: Trash,
  "arrow-up": ArrowUp,
  grip: GripVertical,
  "chevron-down": ChevronDown,
  "chevron-right": ChevronRight,
  pin: Pin,
  menu: Menu,
  settings: Settings,
  smartphone: Smartphone,
  "wifi-off": WifiOff,
  radio: Radio,
  hand: Hand,
  lock: Lock,
  more: EllipsisVertical,
} satisfies Record<string, IconComponent>;

export type IconName = keyof typeof icons;

/** Icons drawn as filled dots rather than outlines. */
export const filledIcons: ReadonlySet<IconName> = new Set(["grip"]);
