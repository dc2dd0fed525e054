// Reordering a list by dragging one entry onto another: the moved entry lands just above the one
// it was dropped on (the store's move does that arithmetic).

export type Move = (from: number, to: number) => void;

interface DragData {
  effectAllowed: string;
  setData(format: string, data: string): void;
}

interface DropData {
  dropEffect: string;
}

export class DragReorder {
  #source = $state<number | undefined>(undefined);
  #target = $state<number | undefined>(undefined);
  #move: Move;

  constructor(move: Move) {
    this.#move = move;
  }

  get source(): number | undefined {
    return this.#source;
  }

  get target(): number | undefined {
    return this.#target;
  }

  start(index: number, data?: DragData | null): void {
    this.#source = index;
    if (!data) return;
    data.effectAllowed = "move";
    data.setData("text/plain", String(index));
  }

  /** Called on every dragover: answering it (preventDefault) is what allows the drop there. */
  over(index: number, data?: DropData | null): void {
    this.#target = index;
    if (data) data.dropEffect = "move";
  }

  drop(index: number): void {
    if (this.#source !== undefined) this.#move(this.#source, index);
    this.end();
  }

  end(): void {
    this.#source = undefined;
    this.#target = undefined;
  }

  /** Whether the entry shows the drop marker: it is under the pointer and not the dragged one. */
  marksDrop(index: number): boolean {
    return this.#source !== undefined && this.#target === index && index !== this.#source;
  }
}
