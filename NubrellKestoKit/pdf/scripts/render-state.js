
  const state = dom.own("__nubrellRenderState");
  if (state === undefined || state === null) return "null";
  if (state.status !== "ready") return JSON.stringify(state);
  const fonts = dom.fonts();
  if (fonts && fonts.status === "loading") return null;
  const images = Array.from(dom.images()).filter((image) => {
    const source = image.src || "";
    return source.startsWith("file:") || source.startsWith("data:image/") || source.startsWith("corvane-page:");
  });
  if (images.some((image) => !image.complete)) return null;
  const broken = images.filter((image) => image.naturalWidth === 0);
  if (broken.length > 0) {
    const errors = Array.isArray(state.errors) ? state.errors.slice() : [];
    const names = broken.map((image) => {
      const source = image.getAttribute("src") || "";
      return source.startsWith("data:") ? "an embedded image" : source;
    });
    errors.push("local images: " + Array.from(new Set(names)).join(", "));
    return JSON.stringify({ status: "failed", errors: errors });
  }
  return JSON.stringify(state);