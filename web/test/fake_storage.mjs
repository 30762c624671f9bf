// A stand-in for the page's localStorage, kept in memory. Like a full storage it can refuse every
// write, or those that would take all texts together past a capacity, with the error a quota gives.
export class FakeStorage {
  constructor() {
    this.items = new Map();
    this.full = false;
    this.capacity = Infinity;
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    const text = String(value);
    let total = text.length;
    for (const [name, held] of this.items) if (name !== key) total += held.length;
    if (this.full || total > this.capacity) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.items.set(key, text);
  }
  removeItem(key) {
    this.items.delete(key);
  }
}
