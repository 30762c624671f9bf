// Types of web/deferred_code.mjs: the shipped module with its second part loaded when first needed.

export interface DeferredCodeSources {
  /** Instantiates the module's first part with the loader's imports. */
  instantiate(imports: WebAssembly.Imports): Promise<WebAssembly.Instance | WebAssembly.WebAssemblyInstantiatedSource>;
  /** The second part's bytes or compiled module. */
  fetchDeferred(): BufferSource | WebAssembly.Module | Promise<BufferSource | WebAssembly.Module>;
}

export function createWithDeferredCode(create: (options?: object) => Promise<unknown>, sources: DeferredCodeSources): Promise<unknown>;
