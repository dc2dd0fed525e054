// Two-click deletion: the first click arms, a second one within the delay confirms. One arm per
// list, so arming another entry moves it there and restarts the delay. Escape disarms.

import { dismissStack, type DismissStack } from "../app/dismiss-stack";

export const disarmDelay = 3000;

export class DeleteArm<Id> {
  #armed = $state<Id | undefined>(undefined);
  #timer: ReturnType<typeof setTimeout> | undefined;
  #delay: number;
  #stack: DismissStack;
  #dismissed: (() => void) | undefined;

  constructor(delay = disarmDelay, stack: DismissStack = dismissStack) {
    this.#delay = delay;
    this.#stack = stack;
  }

  get armed(): Id | undefined {
    return this.#armed;
  }

  isArmed(id: Id): boolean {
    return this.#armed !== undefined && this.#armed === id;
  }

  /** Arms `id`, or disarms and answers true when `id` was the armed one: delete it then. */
  click(id: Id): boolean {
    if (this.isArmed(id)) {
      this.disarm();
      return true;
    }
    this.#cancelTimer();
    this.#armed = id;
    this.#dismissed ??= this.#stack.open(() => this.disarm());
    this.#timer = setTimeout(() => this.disarm(), this.#delay);
    return false;
  }

  disarm(): void {
    this.#cancelTimer();
    this.#armed = undefined;
    this.#dismissed?.();
    this.#dismissed = undefined;
  }

  #cancelTimer(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
  }
}
