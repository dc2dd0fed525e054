// The application's stores, made once by the start-up and handed to the views through App's
// context: a view asks `appStores()` for the ones it reads.

import { getContext, setContext } from "svelte";
import type { ScreenRole } from "../bridge/app-bridge";
import type { Bridge } from "../bridge/bridge";
import type { DocumentStorage } from "../bridge/storage";
import { catalogue } from "../catalogue/catalogue.svelte";
import { createEngineStores, type EngineStores } from "../engine/stores";
import { ControlsStore } from "../settings/controls.svelte";
import {
  defaultSettings,
  secondScreenDefaults,
  SettingsStore,
} from "../settings/settings-store.svelte";
import { ThemeStore } from "../theme/theme-store.svelte";
import { DownloadNotice } from "./download-notice.svelte";
import { UndoableActions } from "./undoable-actions";
import { UndoNotice } from "./undo-notice.svelte";

export interface AppStores extends EngineStores {
  settings: SettingsStore;
  theme: ThemeStore;
  controls: ControlsStore;
  undoNotice: UndoNotice;
  undoable: UndoableActions;
  downloads: DownloadNotice;
}

export interface AppStoreOptions {
  /** The stored documents the stores start from and save to. */
  storage: DocumentStorage;
  /** The road to the core for the desktop's keys and controller buttons. */
  bridge: Pick<Bridge, "invoke" | "listen">;
  screen: ScreenRole;
}

/** Every store, reading its stored document as it is made; the theme is applied at once. */
export function createAppStores({ storage, bridge, screen }: AppStoreOptions): AppStores {
  const engine = createEngineStores(storage);
  const settings = new SettingsStore(
    storage,
    catalogue,
    screen === "second" ? secondScreenDefaults : defaultSettings,
  );
  const undoNotice = new UndoNotice();
  return {
    ...engine,
    settings,
    theme: new ThemeStore(storage),
    controls: new ControlsStore(bridge, settings, screen === "main"),
    undoNotice,
    undoable: new UndoableActions(engine.checklist, undoNotice),
    downloads: new DownloadNotice(bridge),
  };
}

const storesKey = Symbol("app stores");

/** Hands the stores to the component being made and everything under it. */
export function setAppStores(stores: AppStores): AppStores {
  return setContext(storesKey, stores);
}

/** The stores, from a component under App (or one mounted with `appStoresContext`). */
export function appStores(): AppStores {
  const stores = getContext<AppStores | undefined>(storesKey);
  if (!stores) throw new Error("appStores: no stores above this component");
  return stores;
}

/** The context of a view mounted without App, as `mount` and `render` take it. */
export function appStoresContext(stores: AppStores): Map<unknown, unknown> {
  return new Map([[storesKey, stores]]);
}
